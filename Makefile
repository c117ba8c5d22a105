# The two set-up commands: `make run` and `make test`. Both install the Debian packages the
# build needs when any is missing, then configure, build and run.

SHELL := /bin/bash
JOBS  ?= $(shell nproc)

# Everything a build, its tests and its benchmarks need on a fresh Debian 12 machine.
PACKAGES := cmake ninja-build g++ make pkg-config git \
            googletest libgtest-dev libgmock-dev libbenchmark-dev \
            qt6-base-dev qt6-base-dev-tools libqt6serialport6-dev libgl-dev \
            libasound2-dev fonts-wqy-zenhei fonts-wqy-microhei imagemagick

CCACHE   := $(shell command -v ccache 2>/dev/null)
LAUNCHER := $(if $(CCACHE),-DCMAKE_CXX_COMPILER_LAUNCHER=$(CCACHE) -DCMAKE_C_COMPILER_LAUNCHER=$(CCACHE),)

.PHONY: deps run build test bench clean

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
	@if [ -x build/bin/qolm ]; then exec build/bin/qolm; \
	else echo "Built everything; there is no program to start yet (build/bin/qolm does not exist)."; fi

test: deps
	cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQOLM_SANITIZE=ON $(LAUNCHER)
	cmake --build build-test -j $(JOBS)
	cd build-test && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1 \
	  ctest --output-on-failure --no-tests=error -j $(JOBS)

bench: build
	@for b in build/bin/bench_*; do echo "== $$b"; "$$b"; done

clean:
	rm -rf build build-test
