// Installing and removing optional data components, and the component
// picker list.
//
// The file list "install/filelist.dat" of a source folder (a disc), else
// "filelist.dat" in the working folder, has one line per file: columns 0
// and 1 the component code (a letter, or 'l' and a second letter), from
// column 4 the file's path, the same below the source folder and the
// working folder.  A line whose first character is ';' or a blank, or that
// has no second character, is a comment.
//
// The component list "install.nam" (text folder, language variant first):
// a header line, then per component: columns 0-2 the item number, column 3
// the group digit, columns 4 and 5 the code (5 blank for a one-letter
// code), column 7 the selection mark, then the text shown; the list ends at
// its end or at a line starting with '#'.
#pragma once

#include <cstdint>
#include <string>

constexpr const char* INSTALL_FILE_LIST = "install/filelist.dat";
constexpr const char* INSTALL_LOCAL_FILE_LIST = "filelist.dat";
constexpr const char* INSTALL_COMPONENT_LIST = "install.nam";
constexpr const char* INSTALL_PICK_LIST = "z.nam";
// Lines of the file list are at most this long (line end not counted);
// longer ones are skipped.
constexpr int INSTALL_LINE_LIMIT = 77;
// The column where a file list line's path starts.
constexpr int INSTALL_PATH_COLUMN = 4;
// The most component lines z.nam holds (its count has two digits).
constexpr int INSTALL_PICK_MAX = 99;

// Installs the files of the chosen components and removes those of the
// others.  Paths are confined to the working folder (see
// install_path_is_safe; any other line is skipped), and a path that a
// chosen component lists is never removed because an unchosen one lists it
// too.  0; -3 when no file list opens.
int install_components(const char* source_folder, const char* codes);

// 1 when the line's component code is among codes, else 0.  codes is a run
// of codes: a letter, or 'l' followed by a second letter; so "la" matches a
// line coded "la" but not one coded "a".
int component_selected(const char* codes, const char* line);

// Copies source_folder + path into the working folder at path, creating its
// folders.  0 when the file is there already or was copied (a copy only
// ever appears whole); -1 when the source does not open; -2 when the
// destination cannot be written or the path is not a safe one.
int install_file(const char* source_folder, const char* path);

// Deletes the working-folder file at path and then each folder on the path
// that it leaves empty, innermost first.  0; -1 when the path is not a safe
// one or names no file (a folder is never deleted this way).
int remove_installed_file(const char* path);

// True when a list path stays inside the folder it is taken relative to:
// not empty, no leading '\' or '/', no drive letter or other ':', no "."
// or ".." component, no empty component and no control character.
bool install_path_is_safe(const char* path);

// The item number of a component line: the decimal number in columns 0-2
// (leading blanks allowed); 0 when there is none.  Its bit (modulo 32) in
// a chosen set says whether the component is chosen.
int install_item_number(const char* line);

// Writes "z.nam" from the component list: a count line, then the lines of
// the components whose group digit has its bit set in group_mask, column 7
// '*' for a selected one (bit item number modulo 32 of `selected`) and a
// blank otherwise.  The codes of the selected ones go to *codes_out when
// given.  z.nam is replaced whole.  0; -1 when the component list does not
// open; -2 when z.nam cannot be written.
int build_install_list(uint32_t selected, std::string* codes_out, uint32_t group_mask);
