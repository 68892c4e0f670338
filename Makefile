# Two entry points for a fresh machine (see README.md).  Nothing here
# installs anything; each target says what it does as it goes.
BUILD ?= build
JOBS ?= 2
EXAMPLE ?= NUEVEBAR

.PHONY: build run test sanitize tsan bench clean

build:
	@echo "== configuring and building kirvo in $(BUILD)/ (Release, -O2 -ffp-contract=off)"
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j$(JOBS)

run: build
	@echo "== running the example case $(EXAMPLE) in run/ (answers the prompt and the pause)"
	mkdir -p run
	cp examples/$(EXAMPLE).EST run/
	cd run && printf '$(EXAMPLE)\n\n' | ../$(BUILD)/kirvo
	@echo "== outputs in run/: $(EXAMPLE).SAL (report), $(EXAMPLE)_d/_w/_a/_E/_P.ADF (results), KIRVOPAX.DBG (trace)"

test: build
	@echo "== running the test suite"
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

sanitize:
	@echo "== building and testing with AddressSanitizer and UndefinedBehaviorSanitizer in $(BUILD)-san/"
	cmake -S . -B $(BUILD)-san -DCMAKE_BUILD_TYPE=Release -DKIRVO_SANITIZE=ON
	cmake --build $(BUILD)-san -j$(JOBS)
	cd $(BUILD)-san && ctest --output-on-failure -j$(JOBS)

tsan:
	@echo "== building and running the study tests (several studies on several threads) with ThreadSanitizer in $(BUILD)-tsan/"
	cmake -S . -B $(BUILD)-tsan -DCMAKE_BUILD_TYPE=Release -DKIRVO_TSAN=ON
	cmake --build $(BUILD)-tsan -j$(JOBS) --target study_tests
	TSAN_OPTIONS=halt_on_error=1 $(BUILD)-tsan/study_tests

bench:
	cmake -S . -B $(BUILD)-bench -DCMAKE_BUILD_TYPE=Release -DKIRVO_BENCH=ON -DKIRVO_TESTS=OFF
	cmake --build $(BUILD)-bench -j$(JOBS)

clean:
	rm -rf $(BUILD) $(BUILD)-san $(BUILD)-tsan $(BUILD)-bench run
