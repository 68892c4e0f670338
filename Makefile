# Two entry points for a fresh machine (see README.md).  Each target first
# installs the Debian packages it needs (tools/install-deps.sh: as root it
# installs what is missing, otherwise it prints the sudo line and stops),
# then says what it does as it goes.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
EXAMPLE ?= NUEVEBAR
DEPS = bash tools/install-deps.sh
MAKEFLAGS += --no-print-directory

.PHONY: build run test sanitize tsan bench clean

# Only the program: a build folder configured here leaves the tests out, one
# that make test configured keeps them, and either way only kirvo is built.
build:
	@$(DEPS) run
	@test -f $(BUILD)/CMakeCache.txt || { \
	  echo "== configuring kirvo in $(BUILD)/ (Release, -O2 -ffp-contract=off, without the tests)"; \
	  cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DKIRVO_TESTS=OFF; }
	@echo "== building kirvo in $(BUILD)/ with $(JOBS) jobs"
	cmake --build $(BUILD) --target kirvo -j$(JOBS)

run: build
	@echo "== running the example case $(EXAMPLE) in run/ (answers the prompt and the pause)"
	mkdir -p run
	cp examples/$(EXAMPLE).EST run/
	cd run && printf '$(EXAMPLE)\n\n' | ../$(BUILD)/kirvo
	@echo "== outputs in run/: $(EXAMPLE).SAL (report), $(EXAMPLE)_d/_w/_a/_E/_P.ADF (results), KIRVOPAX.DBG (trace)"

test:
	@$(DEPS) test
	@echo "== configuring and building kirvo and its tests in $(BUILD)/ with $(JOBS) jobs"
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DKIRVO_TESTS=ON
	cmake --build $(BUILD) -j$(JOBS)
	@echo "== running the test suite"
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

sanitize:
	@$(DEPS) test
	@echo "== building and testing with AddressSanitizer and UndefinedBehaviorSanitizer in $(BUILD)-san/"
	cmake -S . -B $(BUILD)-san -DCMAKE_BUILD_TYPE=Release -DKIRVO_SANITIZE=ON
	cmake --build $(BUILD)-san -j$(JOBS)
	cd $(BUILD)-san && ctest --output-on-failure -j$(JOBS)

tsan:
	@$(DEPS) test
	@echo "== building and testing with ThreadSanitizer in $(BUILD)-tsan/ (several studies on several threads, the screening on several threads, the output threads)"
	cmake -S . -B $(BUILD)-tsan -DCMAKE_BUILD_TYPE=Release -DKIRVO_TSAN=ON
	cmake --build $(BUILD)-tsan -j$(JOBS)
	cd $(BUILD)-tsan && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j$(JOBS)

bench:
	@$(DEPS) bench
	cmake -S . -B $(BUILD)-bench -DCMAKE_BUILD_TYPE=Release -DKIRVO_BENCH=ON -DKIRVO_TESTS=OFF
	cmake --build $(BUILD)-bench -j$(JOBS)

clean:
	rm -rf $(BUILD) $(BUILD)-san $(BUILD)-tsan $(BUILD)-bench run
