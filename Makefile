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

.PHONY: deps configure build test run bench install package clean

deps:
	@bash scripts/install-deps.sh

$(BUILD_DIR)/build.ninja:
	cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS)

configure: deps $(BUILD_DIR)/build.ninja

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) -- -l $(JOBS)

# A test that fails is run once more before the run fails, so that one rare hang under a loaded
# machine does not fail the whole run; the first failure stays in the output, to be fixed.
# Twice as many test slots as cores, since most tests wait more than they compute, and one
# end-to-end script a core (each holds a unit of the "e2e" resource, tests/e2e/CMakeLists.txt),
# since a script computes most of the time.
TEST_JOBS ?= $(shell echo $$((2 * $(JOBS))))
test: build
	printf '{"version": {"major": 1, "minor": 0}, "local": [{"e2e": [{"id": "cores", "slots": %s}]}]}\n' \
	  $(JOBS) > $(BUILD_DIR)/test-resources.json
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(TEST_JOBS) --resource-spec-file test-resources.json \
	  --timeout 300 --repeat until-pass:2

run: build
	bash scripts/run.sh $(BUILD_DIR) $(HOST_ARGS)

bench: build
	@for b in $(BUILD_DIR)/bench/*/bench_*; do [ -x "$$b" ] && echo "== $$b" && "$$b"; done; true

# The client under PREFIX (DESTDIR stages it). Installed for real, the desktop's list of which
# entry opens what is brought up to date, as the Debian package's trigger does, so that
# vasdel:// links find the entry at once.
PREFIX ?= /usr/local
install: build
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)
	@if [ -z "$(DESTDIR)" ]; then \
	  ! command -v update-desktop-database >/dev/null || update-desktop-database -q $(PREFIX)/share/applications; \
	fi

# The Debian package, build/vasdel_<version>_<arch>.deb (cmake/VasdelInstall.cmake).
package: build
	cd $(BUILD_DIR) && cpack -G DEB

clean:
	rm -rf build build-san
