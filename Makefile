# make demo | make test | make bench; the sanitizer suites: make test-asan, make test-tsan;
# make check-free-threaded (the binding against free-threaded 3.14's headers);
# make test-py314 (the suite in a Debian unstable tree, under its CPython 3.14)
# Any CPython of the machine: PYTHON=python3.13 make test.
PYTHON ?= python3
# The interpreter itself (a pyenv shim resolved, never a launcher script
# that a preloaded runtime would break), and its own build folder, so that
# builds for several interpreters never clash. The C++ unit tests do not
# depend on the interpreter and are built once.
PYTHON_EXE := $(shell bash scripts/find-python $(PYTHON))
PY_TAG := $(shell $(PYTHON_EXE) -c 'import sys; print("py%d%d" % sys.version_info[:2])')
BUILD ?= build/$(PY_TAG)
NATIVE_BUILD ?= build/native
PIP_INSTALL = $(PYTHON_EXE) -m pip install --no-build-isolation --no-deps -q --disable-pip-version-check
# The module is installed into this checkout's own folder, so several
# checkouts on one machine never test each other's builds.
SITE = $(BUILD)/site
RUN = PYTHONPATH=$(CURDIR)/$(SITE) $(PYTHON_EXE)

.PHONY: deps install native-tests test demo bench test-asan test-tsan check-free-threaded \
  test-py314 clean

deps:
	@test -n "$(PYTHON_EXE)" || { echo "no interpreter '$(PYTHON)'" >&2; exit 1; }
	PYTHON=$(PYTHON_EXE) bash scripts/install-deps

install: deps
	$(PIP_INSTALL) --upgrade --target $(SITE) -Cbuild-dir=$(BUILD)/module .

native-tests: deps
	cmake -S . -B $(NATIVE_BUILD) -G Ninja -DCORVANTH_NATIVE_TESTS=ON -DCORVANTH_PYTHON_MODULE=OFF > /dev/null
	cmake --build $(NATIVE_BUILD)
	$(NATIVE_BUILD)/tests/native/corvanth_native_tests --gtest_brief=1

test: install native-tests
	$(RUN) -m pytest -q -p no:cacheprovider tests
	$(RUN) scripts/check-stubs

demo: install
	$(RUN) examples/run_all.py out

bench: install
	PYTHON=$(PYTHON_EXE) bash scripts/install-deps --bench
	$(RUN) bench/run_all.py

# The module built with sanitizers, installed beside the normal one and put
# first on the path; the interpreter itself is not instrumented, so the
# runtime is preloaded.
SANITIZED_SITE = $(BUILD)/sanitized-$(1)/site
define sanitized_suite
	cmake -S . -B build/sanitized-$(1)/native -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCORVANTH_SANITIZE=$(2) -DCORVANTH_NATIVE_TESTS=ON -DCORVANTH_PYTHON_MODULE=OFF > /dev/null
	cmake --build build/sanitized-$(1)/native
	$(4) build/sanitized-$(1)/native/tests/native/corvanth_native_tests --gtest_brief=1
	$(PIP_INSTALL) --target $(BUILD)/sanitized-$(1)/site --upgrade \
	  -Cbuild-dir=$(BUILD)/sanitized-$(1)/cmake -Ccmake.build-type=RelWithDebInfo \
	  -Ccmake.define.CORVANTH_SANITIZE=$(2) .
	PYTHONPATH=$(BUILD)/sanitized-$(1)/site LD_PRELOAD=$(3) $(4) \
	  $(PYTHON_EXE) -m pytest -q -p no:cacheprovider tests $(5)
endef

test-asan: deps
	$(call sanitized_suite,asan,address$(comma)undefined,"$$(gcc -print-file-name=libasan.so) $$(gcc -print-file-name=libstdc++.so.6)",ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1,)

test-tsan: deps
	$(call sanitized_suite,tsan,thread,"$$(gcc -print-file-name=libtsan.so) $$(gcc -print-file-name=libstdc++.so.6)",TSAN_OPTIONS=halt_on_error=1:report_signal_unsafe=0:suppressions=$(CURDIR)/tests/tsan.supp CORVANTH_TSAN=1,)

check-free-threaded:
	bash scripts/check-free-threaded

test-py314:
	PYTHON=$(PYTHON_EXE) bash scripts/install-deps --py314
	bash scripts/test-py314

clean:
	rm -rf build out

comma := ,
