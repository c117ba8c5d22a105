# The two set-up commands: `make run` and `make test`. Both install the Debian packages the
# build needs when any is missing, then configure, build and run.

SHELL := /bin/bash
JOBS  ?= $(shell nproc)

# Everything a build, its tests and its benchmarks need on a fresh Debian 12 machine.
PACKAGES := cmake ninja-build g++ make pkg-config git \
            googletest libgtest-dev libgmock-dev libbenchmark-dev \
            qt6-base-dev qt6-base-dev-tools qt6-serialport-dev libgl-dev \
            libasound2-dev fonts-wqy-zenhei fonts-wqy-microhei imagemagick \
            clang libclang-rt-14-dev ccache qt6-translations-l10n libsane-dev libpotrace-dev \
            python3-ezdxf libpolyclipping-dev poppler-utils

CCACHE    = $(shell command -v ccache 2>/dev/null)
LAUNCHER  = $(if $(CCACHE),-DCMAKE_CXX_COMPILER_LAUNCHER=$(CCACHE) -DCMAKE_C_COMPILER_LAUNCHER=$(CCACHE),)

.PHONY: deps run build test tsan bench clean fuzz fuzz-build fuzz-brief

TSAN_BUILD ?= build-tsan

deps:
	@missing=""; \
	for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  if [ "$$(id -u)" = 0 ]; then SUDO=""; else SUDO="sudo"; fi; \
	  $$SUDO apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -qq $$missing; \
	fi

build: deps
	cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DQOLM_TESTS=OFF $(LAUNCHER)
	cmake --build build -j $(JOBS)

run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ] && [ -z "$$QT_QPA_PLATFORM" ]; then \
	  echo "Built build/bin/qolm, but there is no display to show it on (neither DISPLAY nor WAYLAND_DISPLAY is set)."; \
	  echo "Start it from a desktop session, or set QT_QPA_PLATFORM (e.g. offscreen) to run it without one."; \
	else exec build/bin/qolm; fi

test: deps
	@.ci/check-layers
	cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQOLM_SANITIZE=ON $(LAUNCHER)
	cmake --build build-test -j $(JOBS)
	cd build-test && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1 QOLM_MAKE_TEST=1 \
	  ctest --output-on-failure --no-tests=error -j $(JOBS)
	$(MAKE) --no-print-directory tsan
	$(MAKE) --no-print-directory fuzz-brief

# The threaded parts (the output worker and its port, the serial port's reader and the
# digitizer link on it, the redraw in bands, regeneration on several threads) under
# ThreadSanitizer, in a small tree of their own.
tsan: deps
	cmake -S tests/tsan -B $(TSAN_BUILD) -G Ninja $(LAUNCHER)
	cmake --build $(TSAN_BUILD) -j $(JOBS)
	TSAN_OPTIONS=halt_on_error=1 $(TSAN_BUILD)/test_threads

# No include runs upward through the floors of the folders; the floors are named at the
# head of .ci/check-layers. `make test` runs it first.
.PHONY: check-layers
check-layers:
	@.ci/check-layers

bench: build
	@for b in build/bin/bench_*; do echo "== $$b"; "$$b"; done

# libFuzzer targets of the file readers (the pattern file's current, V6.3 and V5.0
# generations, the file dialog's header peek, the motif cells, the settings file, the
# stroke font, the DXF, USM3 and wire-cut files, the page file's four generations and the
# scan path), and the sequence fuzzer that drives the tools of both screens as the user
# does: a clang build with the sanitizers in $(FUZZ_BUILD). Each target starts from the
# seeds the build writes, its corpus of earlier runs and the regression inputs kept beside
# the tests; what it finds goes to $(FUZZ_BUILD)/artifacts/<generation>/.
# `make fuzz` runs them side by side for FUZZ_SECONDS; `make test` for FUZZ_BRIEF_SECONDS.
FUZZ_BUILD         ?= build-fuzz
FUZZ_SECONDS       ?= 600
FUZZ_BRIEF_SECONDS ?= 15
FUZZ_TARGETS       := fuzz_model_file:v65 fuzz_model_file_v63:v63 fuzz_model_file_v50:v50 fuzz_ptn:ptn \
                      fuzz_preview:preview fuzz_settings:settings fuzz_font:font \
                      fuzz_dxf:dxf fuzz_3t2:3t2 fuzz_dat:dat \
                      fuzz_page_file:page_v65 fuzz_page_file_v63:page_v63 \
                      fuzz_page_file_v50:page_v50 fuzz_page_file_rusk:page_rusk fuzz_scan:scan \
                      fuzz_sequence:sequence
FUZZ_OPTIONS       := -timeout=10 -rss_limit_mb=2048 -max_len=16384 -print_final_stats=1
# A run of the sequence fuzzer drives whole tools (a long input takes seconds where a file
# reader takes milliseconds): on a loaded machine that is no hang.
FUZZ_SEQUENCE_OPTIONS := -timeout=60 -report_slow_units=60

fuzz-build: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" \
	  -DQOLM_FUZZ=ON -DQOLM_TESTS=OFF -DQOLM_BENCH=OFF $(LAUNCHER)
	cmake --build $(FUZZ_BUILD) --target fuzz_targets -j $(JOBS)

# $(1): seconds for each target. Fails when any target found a crash, a leak or a hang.
define run_fuzz
	@pids=""; \
	for tg in $(FUZZ_TARGETS); do \
	  t=$${tg%%:*}; g=$${tg##*:}; \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$g $(FUZZ_BUILD)/artifacts/$$g; \
	  kept=tests/model/data/fuzz/$$g; [ -d $$kept ] || kept=; \
	  extra=; [ $$t = fuzz_sequence ] && extra="$(FUZZ_SEQUENCE_OPTIONS)"; \
	  $(FUZZ_BUILD)/bin/$$t $(FUZZ_OPTIONS) $$extra -max_total_time=$(1) \
	    -artifact_prefix=$(FUZZ_BUILD)/artifacts/$$g/ $(FUZZ_BUILD)/corpus/$$g \
	    $(FUZZ_BUILD)/seeds/$$g $$kept > $(FUZZ_BUILD)/$$t.log 2>&1 & \
	  pids="$$pids $$!"; \
	done; \
	status=0; for p in $$pids; do wait $$p || status=1; done; \
	for tg in $(FUZZ_TARGETS); do \
	  t=$${tg%%:*}; \
	  echo "== $$t: $$(grep -E '^#[0-9]+.*(DONE|pulse)' $(FUZZ_BUILD)/$$t.log | tail -n 1)"; \
	  grep -E '^stat::(number_of_executed_units|average_exec_per_sec|new_units_added)' \
	    $(FUZZ_BUILD)/$$t.log | tr '\n' ' '; echo; \
	  if grep -qE 'ERROR: |SUMMARY: |Test unit written' $(FUZZ_BUILD)/$$t.log; then \
	    grep -E -A30 'ERROR: ' $(FUZZ_BUILD)/$$t.log | head -n 40; fi; \
	done; \
	exit $$status
endef

fuzz-brief: fuzz-build
	$(call run_fuzz,$(FUZZ_BRIEF_SECONDS))

fuzz: fuzz-build
	$(call run_fuzz,$(FUZZ_SECONDS))

clean:
	rm -rf build build-test $(TSAN_BUILD) $(FUZZ_BUILD)
