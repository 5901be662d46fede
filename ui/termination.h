// SIGTERM (a desktop logging out, a shutdown), SIGHUP and SIGINT end the
// program as a close of its window does, whenever they come: the event loop
// is left and the window state and start-up file are written (where this
// program saves).
#pragma once

class QObject;

// Installs the handlers.  The handler only writes a byte into a pipe; the
// pipe's notifier, which stays on for the whole run, reads it in whichever
// event loop runs (a message box's too), closes the boxes that are open and
// marks the program as ending, which the start-up checks before it goes on.
// The event loop is then left by an event that waits for the end of a
// drawing under way: a drawing lets input through while it runs, with the
// windows' close events held back, and a close of every window asked for
// inside it would be retried for ever.  False when no pipe could be made.
bool end_on_termination_signals(QObject* owner);
