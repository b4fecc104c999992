# Everyday entry points. Each one installs what is missing, configures and builds first.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: deps configure build run test bench clean

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# Until the camera window exists: a long exposure of the synthetic night scene, written to ./out/.
run: build
	@mkdir -p out
	@$(BUILD_DIR)/tools/nocterra-cli longexp --synthetic --seconds 6 --bright 3 \
		-o out/longexp.jpeg --video out/longexp.m4v

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

bench: build
	@bench/run-all $(BUILD_DIR)

clean:
	@rm -rf $(BUILD_DIR) out
