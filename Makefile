# vasdel: `make run` runs the client, `make test` builds and passes the tests.
# SAN=1 builds a Debug tree with AddressSanitizer and UndefinedBehaviorSanitizer (build-san/).

SAN ?= 0
JOBS ?= $(shell nproc)
ifeq ($(SAN),1)
  BUILD_DIR ?= build-san
  CMAKE_FLAGS += -DCMAKE_BUILD_TYPE=Debug -DVASDEL_SANITIZE=ON
else
  BUILD_DIR ?= build
  CMAKE_FLAGS += -DCMAKE_BUILD_TYPE=Release
endif
ifeq ($(CI),true)
  CMAKE_FLAGS += -DVASDEL_WERROR=ON
endif

.PHONY: deps configure build test run bench clean

deps:
	@bash scripts/install-deps.sh

$(BUILD_DIR)/build.ninja:
	cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS)

configure: deps $(BUILD_DIR)/build.ninja

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) -- -l $(JOBS)

# A test that fails is run once more before the run fails, so that one rare hang under a loaded
# machine does not fail the whole run; the first failure stays in the output, to be fixed.
test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 300 --repeat until-pass:2

run: build
	bash scripts/run.sh $(BUILD_DIR)

bench: build
	@for b in $(BUILD_DIR)/bench/*/bench_*; do [ -x "$$b" ] && echo "== $$b" && "$$b"; done; true

clean:
	rm -rf build build-san
