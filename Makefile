# make demo | make test | make bench; the sanitizer suites: make test-asan, make test-tsan;
# make check-free-threaded (the binding against free-threaded 3.14's headers);
# make test-free-threaded (the suite on free-threaded CPython 3.13, built once
# into build/, with the GIL off) and make test-tsan-free-threaded (the threaded
# tests on a ThreadSanitizer build of it); make test-wheel-free-threaded;
# make test-py314 (the suite in a Debian unstable tree, under its CPython 3.14);
# make wheel (a wheel with its shared libraries bundled, into dist/) and
# make test-wheel (that wheel installed and used in a bare Debian tree);
# make test-stock-debian (make demo and make test in a fresh Debian 12 tree).
# make fuzz and make fuzz-regress (the libFuzzer targets of fuzz/); make soak
# (the thread stress test for ten minutes on free-threaded 3.13, GIL off).
# Any CPython of the machine: PYTHON=python3.13 make test. V=1 shows the commands.
PYTHON ?= python3
# The interpreter itself (a pyenv shim resolved, never a launcher script
# that a preloaded runtime would break), and its own build folder, so that
# builds for several interpreters never clash. The C++ unit tests do not
# depend on the interpreter and are built once.
BASE_PYTHON := $(shell bash scripts/find-python $(PYTHON))
# (py313t for a free-threaded 3.13, whose modules and wheels differ.)
PY_TAG := $(shell $(BASE_PYTHON) -c 'import sys, sysconfig; \
  print("py%d%d%s" % (*sys.version_info[:2], "t" if sysconfig.get_config_var("Py_GIL_DISABLED") else ""))' 2>/dev/null)
BUILD ?= build/$(PY_TAG)
NATIVE_BUILD ?= build/native
# The build and test tools live in a virtual environment made from that
# interpreter (Debian's python3 takes no pip installs of its own): .venv for
# python3, build/py3XX/venv for any other interpreter named by PYTHON.
ifeq ($(PYTHON),python3)
VENV ?= .venv
else
VENV ?= $(BUILD)/venv
endif
# Options for `python -m venv` (test-py314 passes --system-site-packages, to
# use its tree's Debian packages).
VENV_OPTIONS ?=
PYTHON_EXE := $(abspath $(VENV))/bin/python
PIP_INSTALL = $(PYTHON_EXE) -m pip install --no-build-isolation --no-deps -q --disable-pip-version-check
# The module is installed into this checkout's own folder, so several
# checkouts on one machine never test each other's builds.
SITE = $(BUILD)/site
RUN = PYTHONPATH=$(CURDIR)/$(SITE) $(PYTHON_EXE)

SHELL := /bin/bash
.SHELLFLAGS := -eo pipefail -c
Q := $(if $(V),,@)
say = @echo "$(1)"

.PHONY: deps install native-tests test demo bench test-asan test-tsan check-free-threaded \
  free-threaded-python test-free-threaded free-threaded-suite test-tsan-free-threaded \
  tsan-free-threaded-suite wheel test-wheel test-wheel-free-threaded test-py314 \
  test-stock-debian fuzz-build fuzz fuzz-regress soak soak-run clean

# The Debian packages first (with python3-venv and python3-dev when the
# interpreter lacks them), then the virtual environment, then the PyPI packages inside it.
# The environment is made again when it is missing, broken, or was made from
# another interpreter than BASE_PYTHON (python3 now names another version).
deps:
	$(Q)test -n "$(BASE_PYTHON)" || { echo "no interpreter '$(PYTHON)'" >&2; exit 1; }
	$(Q)PYTHON=$(BASE_PYTHON) bash scripts/install-deps --debian
	$(Q)if [ "$$(readlink -f $(VENV)/bin/python)" != "$$(readlink -f $(BASE_PYTHON))" ] \
	     || ! $(VENV)/bin/python -m pip --version > /dev/null 2>&1; then \
	  if [ -e $(VENV) ] && [ ! -f $(VENV)/pyvenv.cfg ]; then \
	    echo "$(VENV) exists and is not a virtual environment: remove it or set VENV" >&2; exit 1; \
	  fi; \
	  echo "making the virtual environment $(VENV) with $(BASE_PYTHON)"; \
	  rm -rf $(VENV); \
	  $(BASE_PYTHON) -m venv $(VENV_OPTIONS) $(VENV); \
	fi
	$(Q)PYTHON=$(PYTHON_EXE) bash scripts/install-deps --pypi

install: deps
	$(call say,building the module for $(PY_TAG) (about a minute the first time))
	$(Q)$(PIP_INSTALL) --upgrade --target $(SITE) --config-settings=build-dir=$(BUILD)/module .

native-tests: deps
	$(call say,building the C++ tests (a few minutes the first time))
	$(Q)cmake -S . -B $(NATIVE_BUILD) -G Ninja -DCORVANTH_NATIVE_TESTS=ON -DCORVANTH_PYTHON_MODULE=OFF > /dev/null
	$(Q)cmake --build $(NATIVE_BUILD) -- --quiet
	$(call say,running the C++ tests)
	$(Q)$(NATIVE_BUILD)/tests/native/corvanth_native_tests --gtest_brief=1

test: install native-tests
	$(call say,running the Python tests)
	$(Q)$(RUN) -m pytest -q -p no:cacheprovider tests
	$(call say,checking the type stubs)
	$(Q)$(RUN) scripts/check-stubs

demo: install
	$(call say,writing the figures to out/ (a few minutes))
	$(Q)$(RUN) examples/run_all.py out

# Also writes out/bench.html, one chart per group; open it in a browser
# (chromium --headless --screenshot works without a display).
bench: install
	$(Q)PYTHON=$(BASE_PYTHON) bash scripts/install-deps --debian --bench
	$(Q)PYTHON=$(PYTHON_EXE) bash scripts/install-deps --pypi --bench
	$(call say,running the benchmarks)
	$(Q)$(RUN) bench/run_all.py

# The module built with sanitizers, installed beside the normal one and put
# first on the path; the interpreter itself is not instrumented, so the
# runtime is preloaded.
SANITIZED_SITE = $(BUILD)/sanitized-$(1)/site
define sanitized_suite
	$(call say,building the C++ tests with $(2))
	$(Q)cmake -S . -B build/sanitized-$(1)/native -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCORVANTH_SANITIZE=$(2) -DCORVANTH_NATIVE_TESTS=ON -DCORVANTH_PYTHON_MODULE=OFF > /dev/null
	$(Q)cmake --build build/sanitized-$(1)/native -- --quiet
	$(call say,running the C++ tests with $(2))
	$(Q)$(4) build/sanitized-$(1)/native/tests/native/corvanth_native_tests --gtest_brief=1
	$(call say,building the module with $(2))
	$(Q)$(PIP_INSTALL) --target $(BUILD)/sanitized-$(1)/site --upgrade \
	  --config-settings=build-dir=$(BUILD)/sanitized-$(1)/cmake --config-settings=cmake.build-type=RelWithDebInfo \
	  --config-settings=cmake.define.CORVANTH_SANITIZE=$(2) .
	$(call say,running the Python tests with $(2))
	$(Q)PYTHONPATH=$(BUILD)/sanitized-$(1)/site LD_PRELOAD=$(3) $(4) \
	  $(PYTHON_EXE) -m pytest -q -p no:cacheprovider tests $(5)
endef

test-asan: deps
	$(call sanitized_suite,asan,address$(comma)undefined,"$$(gcc -print-file-name=libasan.so) $$(gcc -print-file-name=libstdc++.so.6)",ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1,)

test-tsan: deps
	$(call sanitized_suite,tsan,thread,"$$(gcc -print-file-name=libtsan.so) $$(gcc -print-file-name=libstdc++.so.6)",TSAN_OPTIONS=halt_on_error=1:report_signal_unsafe=0:suppressions=$(CURDIR)/tests/tsan.supp CORVANTH_TSAN=1,)

check-free-threaded:
	$(Q)bash scripts/check-free-threaded

# The libFuzzer targets of fuzz/, built with clang under AddressSanitizer and
# UBSan. make fuzz runs each for FUZZ_SECONDS (new inputs kept in
# build/fuzz/corpus, findings in build/fuzz/findings); make fuzz-regress
# replays every committed seed and reproducer once, in seconds.
FUZZ_BUILD = build/fuzz
FUZZ_SECONDS ?= 600
FUZZ_TARGETS = $(patsubst fuzz/fuzz_%.cpp,%,$(wildcard fuzz/fuzz_*.cpp))
fuzz-build:
	$(Q)PYTHON=$(BASE_PYTHON) bash scripts/install-deps --debian --fuzz
	$(call say,building the fuzz targets (a few minutes the first time))
	$(Q)CC=clang-14 CXX=clang++-14 cmake -S . -B $(FUZZ_BUILD) -G Ninja \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANTH_FUZZ=ON -DCORVANTH_SANITIZE=address,undefined \
	  -DCORVANTH_PYTHON_MODULE=OFF > /dev/null
	$(Q)cmake --build $(FUZZ_BUILD) -- --quiet

fuzz: fuzz-build
	$(Q)for target in $(FUZZ_TARGETS); do \
	  echo "fuzzing $$target for $(FUZZ_SECONDS) s"; \
	  bash scripts/fuzz-target $$target $(FUZZ_SECONDS) $(FUZZ_BUILD) || exit 1; \
	done

fuzz-regress: fuzz-build
	$(Q)for target in $(FUZZ_TARGETS); do \
	  mkdir -p fuzz/reproducers/$$target; \
	  echo "replaying the seeds and reproducers of $$target"; \
	  $(FUZZ_BUILD)/fuzz/fuzz_$$target -runs=0 -timeout=60 -rss_limit_mb=4096 \
	    fuzz/corpus/$$target fuzz/reproducers/$$target > $(FUZZ_BUILD)/regress-$$target.log 2>&1 \
	    || { tail -n 60 $(FUZZ_BUILD)/regress-$$target.log; exit 1; }; \
	done

# Free-threaded CPython 3.13, built from Debian's source package once per
# machine (scripts/build-python313t: about ten minutes on two processors, then
# nothing), and this Makefile run again with it as PYTHON (build/py313t).
FREE_THREADED_PYTHON = $(CURDIR)/build/cpython313t/prefix/bin/python3.13t
TSAN_FREE_THREADED_PYTHON = $(CURDIR)/build/cpython313t-tsan/prefix/bin/python3.13t
free-threaded-python:
	$(Q)PYTHON=$(BASE_PYTHON) bash scripts/install-deps --debian --free-threaded
	$(Q)bash scripts/build-python313t > /dev/null

# The suite with the GIL kept off (PYTHON_GIL=0: lxml would switch it on),
# then the thread stress test with 16 threads for 20 seconds; each run ends
# by showing that the GIL is still off. The stubs are checked elsewhere.
test-free-threaded: free-threaded-python
	$(Q)$(MAKE) --no-print-directory PYTHON=$(FREE_THREADED_PYTHON) free-threaded-suite

free-threaded-suite: install
	$(call say,running the Python tests on $(PY_TAG) with the GIL disabled)
	$(Q)PYTHON_GIL=0 $(RUN) scripts/pytest-without-gil -q -p no:cacheprovider tests
	$(call say,running the thread stress test on $(PY_TAG): 16 threads for 20 s)
	$(Q)PYTHON_GIL=0 CORVANTH_STRESS_THREADS=16 CORVANTH_STRESS_SECONDS=20 \
	  $(RUN) scripts/pytest-without-gil -q -p no:cacheprovider tests/test_thread_stress.py

# The soak: the thread stress test on free-threaded 3.13 with the GIL off,
# 16 threads for SOAK_SECONDS (ten minutes), printing the median resident
# memory of each minute; no later minute's may pass the first's by more than
# 10 %. Not in CI.
SOAK_SECONDS ?= 600
soak: free-threaded-python
	$(Q)$(MAKE) --no-print-directory PYTHON=$(FREE_THREADED_PYTHON) soak-run

soak-run: install
	$(call say,soaking $(PY_TAG) with the GIL disabled: 16 threads for $(SOAK_SECONDS) s)
	$(Q)PYTHON_GIL=0 CORVANTH_STRESS_THREADS=16 CORVANTH_STRESS_SECONDS=$(SOAK_SECONDS) \
	  $(RUN) scripts/pytest-without-gil -q -s -p no:cacheprovider tests/test_thread_stress.py

# A second free-threaded 3.13 built with ThreadSanitizer (its own build of
# everything, build/py313t-tsan), the module built with -fsanitize=thread,
# and the tests that use threads run on it with CPython's own suppressions
# and ours. Slow (half an hour the first time); not in CI.
THREADED_TESTS = $(shell grep -l '^import threading' tests/test_*.py)
test-tsan-free-threaded:
	$(Q)PYTHON=$(BASE_PYTHON) bash scripts/install-deps --debian --free-threaded
	$(Q)bash scripts/build-python313t --tsan > /dev/null
	$(Q)$(MAKE) --no-print-directory PYTHON=$(TSAN_FREE_THREADED_PYTHON) BUILD=build/py313t-tsan \
	  tsan-free-threaded-suite

tsan-free-threaded-suite: deps
	$(call say,building the module with thread for $(PY_TAG) (ThreadSanitizer interpreter))
	$(Q)$(PIP_INSTALL) --target $(SITE) --upgrade --config-settings=build-dir=$(BUILD)/module \
	  --config-settings=cmake.build-type=RelWithDebInfo --config-settings=cmake.define.CORVANTH_SANITIZE=thread .
	$(call say,running the threaded tests and the stress test under ThreadSanitizer)
	$(Q)cat build/cpython313t-tsan/tsan-suppressions/suppressions_free_threading.txt tests/tsan.supp \
	  tests/tsan-free-threaded.supp > $(BUILD)/tsan.supp
	$(Q)PYTHON_GIL=0 CORVANTH_STRESS_THREADS=16 CORVANTH_STRESS_SECONDS=20 \
	  TSAN_OPTIONS=halt_on_error=1:report_signal_unsafe=0:suppressions=$(CURDIR)/$(BUILD)/tsan.supp \
	  $(RUN) scripts/pytest-without-gil -q -p no:cacheprovider $(THREADED_TESTS)

test-py314:
	$(Q)PYTHON=$(BASE_PYTHON) bash scripts/install-deps --debian --py314
	$(Q)bash scripts/test-py314

# The wheel: built like the module, then auditwheel copies the shared
# libraries it needs (cairo, HarfBuzz, fontconfig, TBB, ... and theirs, the
# X11 client libraries cairo links included: scripts/repair-wheel) into it
# and names the platform they allow (manylinux_2_35 on Debian 12).
RAW_WHEEL_DIR = $(BUILD)/wheel
# cp311-cp311, or cp313-cp313t for the free-threaded 3.13.
WHEEL_TAG = cp$(subst t,,$(PY_TAG:py%=%))-cp$(PY_TAG:py%=%)
wheel: deps
	$(Q)PYTHON=$(BASE_PYTHON) bash scripts/install-deps --debian --wheel
	$(Q)PYTHON=$(PYTHON_EXE) bash scripts/install-deps --pypi --wheel
	$(call say,building the wheel for $(PY_TAG) (in the module's build folder))
	$(Q)rm -rf $(RAW_WHEEL_DIR)
	$(Q)$(PYTHON_EXE) -m pip wheel --no-build-isolation --no-deps -q --disable-pip-version-check \
	  -w $(RAW_WHEEL_DIR) --config-settings=build-dir=$(BUILD)/module .
	$(call say,bundling the shared libraries into the wheel (auditwheel repair))
	$(Q)rm -f dist/corvanth_core-*-$(WHEEL_TAG)-*.whl
	$(Q)PATH=$(abspath $(VENV))/bin:$$PATH $(PYTHON_EXE) scripts/repair-wheel -w dist $(RAW_WHEEL_DIR)/*.whl \
	  > $(RAW_WHEEL_DIR)/auditwheel.log 2>&1 || { cat $(RAW_WHEEL_DIR)/auditwheel.log >&2; exit 1; }
	$(Q)ls -l dist/corvanth_core-*-$(WHEEL_TAG)-*.whl | awk '{printf "wrote %s (%.1f MB)\n", $$NF, $$5 / 1e6}'

# The wheel installed into a fresh virtual environment of a minimal Debian
# tree (python3 and python3-venv, no cairo, HarfBuzz, fontconfig, TBB...),
# imported, and used to export a PNG, checked with Pillow here.
test-wheel: wheel
	$(Q)PYTHON=$(PYTHON_EXE) bash scripts/test-wheel dist/corvanth_core-*-$(WHEEL_TAG)-*.whl \
	  $(RAW_WHEEL_DIR)/*.whl

# The cp313t wheel, checked with the free-threaded interpreter copied into
# the bare tree (the GIL must stay off while it exports).
test-wheel-free-threaded: free-threaded-python
	$(Q)$(MAKE) --no-print-directory PYTHON=$(FREE_THREADED_PYTHON) test-wheel

# The README's two commands, make demo and make test, in a fresh Debian 12
# tree whose python3 is Debian's own (ten minutes or more).
test-stock-debian:
	$(Q)PYTHON=$(BASE_PYTHON) bash scripts/install-deps --debian --stock-debian
	$(Q)bash scripts/test-stock-debian

clean:
	rm -rf --one-file-system build out dist

comma := ,
