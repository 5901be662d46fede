# make run            set up, build, and open Zorva7 on the chart of the sample data
# make test           set up, build, and run the tests
#                     (every build makes the sample data set, tools/sample-data, into
#                     $(BUILD)/data when it is missing or older than its builder)
# make sample-data    make the sample data set again
# make test-sanitize  the same tests under AddressSanitizer and UBSan
# make theory-data    remake the theory files of data/vsop/ from the published series (needs npm, node)
# make font-data      remake data/text/bitfont and bigfont from Debian's console fonts
#                     (package console-setup-linux)
# make startup-mar    write data/startup.mar (the start-up mark file of a new chart) again
# make ut1-data       remake data/vsop/ut1_utc.dat, the table of UT1 - UTC, from the IERS C04
#                     series of Debian's python3-astropy
# make event-data     remake the Moon's event files data/vsop/phases.dat, luneclip.dat and
#                     se.dat and the Jupiter satellite events ejevent.dat (tools/event-files;
#                     about two minutes)
# make screenshots    pictures of the chart by night, at twilight and at noon, and of each
#                     projection, in $(BUILD)/screenshots (tools/screenshots/take; needs xvfb)
# make fuzz           build the libFuzzer harnesses of the file readers with clang (and
#                     line coverage) in $(FUZZ_BUILD), write their seed corpora there,
#                     check that the harnesses reach every reader of outside files but
#                     those fuzz/unreached_readers.txt lists (tools/fuzz-readers --check),
#                     and run each harness for FUZZ_SECONDS seconds (FUZZ_JOBS at a
#                     time); the first crash fails; FUZZ_SEED fixes libFuzzer's random
#                     seed (1, so that runs repeat one another; 0 takes a new seed each run)
# make fuzz-readers   build the harnesses as for make fuzz, run each over its seeds and
#                     list the readers of outside files that no harness wholly reaches,
#                     with the counts (tools/fuzz-readers)
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 20
FUZZ_JOBS ?= 4
FUZZ_SEED ?= 1
JOBS ?= $(shell nproc)

.PHONY: deps build test test-sanitize run clean theory-data startup-mar sample-data fuzz fuzz-build font-data event-data \
	ut1-data screenshots

deps:
	@tools/install-deps

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-sanitize: deps
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=Debug -DZORVA_SANITIZE=ON -DZORVA_BENCH=OFF
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(JOBS)

# The harnesses change into a temporary folder of their own, so every path
# handed to them is absolute.
FUZZ_DIR = $(abspath $(FUZZ_BUILD))

# The harnesses are built with line coverage, for the readers' count; it
# needs every library's objects (those of readers that no harness links
# too), so the user interface library is built as well.  The coverage
# profiles of the seed writer and of the fuzzing runs are of no use (and
# would land in the tree).
fuzz-build: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORVA_FUZZ=ON -DZORVA_FUZZ_COVERAGE=ON -DZORVA_BENCH=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers zorva_ui zorva_get_dss zorva_scope_program zorva_aligner zorva_hdecomp
	rm -rf $(FUZZ_BUILD)/seeds
	LLVM_PROFILE_FILE=/dev/null $(FUZZ_BUILD)/bin/make_fuzz_seeds $(FUZZ_DIR)/seeds data

fuzz: fuzz-build
	tools/fuzz-readers --check $(FUZZ_BUILD)
	$(MAKE) --no-print-directory -j $(FUZZ_JOBS) $(addprefix fuzz-run-,$(subst ;, ,$(file <$(FUZZ_BUILD)/fuzz-harnesses.txt)))

# One harness: new inputs it finds go to corpus/<harness> (kept for the next
# run), a crashing input to artifacts/.  Its working folder is made in tmp/,
# where a crashed run leaves it.
fuzz-run-%:
	@rm -rf $(FUZZ_DIR)/tmp/$*
	@mkdir -p $(FUZZ_DIR)/corpus/$* $(FUZZ_DIR)/artifacts $(FUZZ_DIR)/tmp/$*
	@echo "fuzz_$*: $(FUZZ_SECONDS) s"
	@TMPDIR=$(FUZZ_DIR)/tmp/$* LLVM_PROFILE_FILE=/dev/null $(FUZZ_DIR)/bin/fuzz_$* -max_total_time=$(FUZZ_SECONDS) -seed=$(FUZZ_SEED) -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
	  -artifact_prefix=$(FUZZ_DIR)/artifacts/$*- $(FUZZ_DIR)/corpus/$* $(FUZZ_DIR)/seeds/$* \
	  > $(FUZZ_DIR)/fuzz_$*.log 2>&1 || { tail -n 60 $(FUZZ_DIR)/fuzz_$*.log; echo "fuzz_$*: crashed, see $(FUZZ_DIR)/fuzz_$*.log"; exit 1; }
	@grep -E '^(Done|stat::number_of_executed_units)' $(FUZZ_DIR)/fuzz_$*.log | sed 's/^/fuzz_$*: /'

.PHONY: fuzz-readers
fuzz-readers: fuzz-build
	tools/fuzz-readers $(FUZZ_BUILD)

sample-data: build
	rm -f $(BUILD)/data/hipp/lg_tycho.lmp
	cmake --build $(BUILD) --target sample_data

startup-mar: build
	$(BUILD)/bin/make_startup_mar data/startup.mar

event-data: build
	$(BUILD)/bin/make_event_files data/vsop data/vsop
	$(BUILD)/bin/make_jupiter_events data/vsop data/vsop

run: build
	$(BUILD)/bin/Zorva7 -a2134,

screenshots: build
	tools/screenshots/take $(BUILD)

font-data:
	python3 tools/font-data/make_fonts.py data/text

ut1-data:
	/usr/bin/python3 tools/ut1-table/make_ut1_table.py

theory-data:
	tools/theory-data/build

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD)
