# make demo | make test | make bench; the sanitizer suites: make test-asan, make test-tsan
PYTHON ?= python3
BUILD ?= build
PIP_INSTALL = $(PYTHON) -m pip install --no-build-isolation --no-deps -q --disable-pip-version-check
# The module is installed into this checkout's own folder, so several
# checkouts on one machine never test each other's builds.
SITE = $(BUILD)/site
RUN = PYTHONPATH=$(CURDIR)/$(SITE) $(PYTHON)

.PHONY: deps install native-tests test demo bench test-asan test-tsan clean

deps:
	bash scripts/install-deps

install: deps
	$(PIP_INSTALL) --upgrade --target $(SITE) -Cbuild-dir=$(BUILD)/module .

native-tests: deps
	cmake -S . -B $(BUILD)/native -G Ninja -DCORVANTH_NATIVE_TESTS=ON -DCORVANTH_PYTHON_MODULE=OFF > /dev/null
	cmake --build $(BUILD)/native
	$(BUILD)/native/tests/native/corvanth_native_tests --gtest_brief=1

test: install native-tests
	$(RUN) -m pytest -q -p no:cacheprovider tests
	$(RUN) scripts/check-stubs

demo: install
	$(RUN) examples/run_all.py out

bench: install
	bash scripts/install-deps --bench
	$(RUN) bench/run_all.py

# The interpreter itself, not a launcher script that a preloaded runtime would break.
PYTHON_EXE = $(shell $(PYTHON) -c 'import sys; print(sys.executable)')

# The module built with sanitizers, installed beside the normal one and put
# first on the path; the interpreter itself is not instrumented, so the
# runtime is preloaded.
SANITIZED_SITE = $(BUILD)/sanitized-$(1)/site
define sanitized_suite
	cmake -S . -B $(BUILD)/sanitized-$(1)/native -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCORVANTH_SANITIZE=$(2) -DCORVANTH_NATIVE_TESTS=ON -DCORVANTH_PYTHON_MODULE=OFF > /dev/null
	cmake --build $(BUILD)/sanitized-$(1)/native
	$(4) $(BUILD)/sanitized-$(1)/native/tests/native/corvanth_native_tests --gtest_brief=1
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

clean:
	rm -rf $(BUILD) out

comma := ,
