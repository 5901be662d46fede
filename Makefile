# make run            set up, build, and open Zorva7 on the chart of the sample data
# make test           set up, build, and run the tests
#                     (every build makes the sample data set, tools/sample-data, into
#                     $(BUILD)/data when it is missing or older than its builder)
# make sample-data    make the sample data set again
# make test-sanitize  the same tests under AddressSanitizer and UBSan
# make theory-data    remake data/vsop/*.bin from the published series (needs npm)
# make startup-mar    write data/startup.mar (the start-up mark file of a new chart) again
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
JOBS ?= $(shell nproc)

.PHONY: deps build test test-sanitize run clean theory-data startup-mar sample-data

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

sample-data: build
	rm -f $(BUILD)/data/hipp/lg_tycho.lmp
	cmake --build $(BUILD) --target sample_data

startup-mar: build
	$(BUILD)/bin/make_startup_mar data/startup.mar

run: build
	$(BUILD)/bin/Zorva7 -a2134,

theory-data:
	tools/theory-data/build

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD)
