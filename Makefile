# make run   - installs what is missing, builds the optimised program, starts it
# make test  - installs what is missing, checks that each folder includes only the
#              layers below it, builds with sanitizers and warnings as errors,
#              runs all tests
# make bench - builds and runs the benchmarks (optimised build)
# make tsan  - builds the graph and window tests with ThreadSanitizer and runs them

BUILD    ?= build
TESTDIR  ?= build-test
JOBS     ?= $(shell nproc 2>/dev/null || echo 2)
PACKAGES := g++ make cmake qt6-base-dev libgmp-dev libgtest-dev libbenchmark-dev clang libclang-rt-14-dev fonts-liberation xvfb xauth locales xdotool

.PHONY: run test bench build deps clean fuzz locale tsan

deps:
	@missing=""; for p in $(PACKAGES); do dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "Installing:$$missing"; \
	    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing; \
	  else \
	    echo "Please install these packages first (as root):"; \
	    echo "  apt-get install$$missing"; exit 1; \
	  fi; \
	fi

# The number-text tests switch to a German locale to show that they ignore it.
locale: deps
	@if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "Generating the locale de_DE.UTF-8"; localedef -i de_DE -f UTF-8 de_DE.UTF-8; \
	  else \
	    echo "No German locale, so one test is skipped; as root run: localedef -i de_DE -f UTF-8 de_DE.UTF-8"; \
	  fi; \
	fi

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DVTR_TESTS=OFF >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/veltrana

test: deps locale
	sh tests/check_layers.sh .
	cmake -S . -B $(TESTDIR) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DVTR_SANITIZE=ON -DVTR_WERROR=ON >/dev/null
	cmake --build $(TESTDIR) -j $(JOBS)
	cd $(TESTDIR) && QT_QPA_PLATFORM=offscreen \
	  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
	  ctest --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory tsan
	$(MAKE) --no-print-directory fuzz

# The computation threads and the main window's workers checked for data
# races: the graph and window tests, in a build folder of their own.
tsan: deps
	cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DVTR_TSAN=ON >/dev/null
	cmake --build build-tsan --target vtr_graph_tests vtr_ui_tests -j $(JOBS)
	cd build-tsan && QT_QPA_PLATFORM=offscreen \
	  TSAN_OPTIONS=halt_on_error=1:suppressions=$(CURDIR)/tests/tsan.supp ./vtr_graph_tests
	cd build-tsan && QT_QPA_PLATFORM=offscreen \
	  TSAN_OPTIONS=halt_on_error=1:suppressions=$(CURDIR)/tests/tsan.supp ./vtr_ui_tests

# Every fuzz target runs a fixed, seeded number of inputs (fuzz/run.sh).
fuzz: deps
	@if ls fuzz/*_fuzz.cpp >/dev/null 2>&1; then \
	  CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVTR_TESTS=OFF -DVTR_FUZZ=ON >/dev/null && \
	  cmake --build build-fuzz -j $(JOBS) && \
	  sh fuzz/run.sh build-fuzz; \
	fi

bench: deps
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DVTR_TESTS=OFF -DVTR_BENCH=ON >/dev/null
	cmake --build build-bench -j $(JOBS)
	@for b in build-bench/*_bench; do echo "== $$b"; $$b; done

clean:
	rm -rf $(BUILD) $(TESTDIR) build-bench build-fuzz build-tsan
