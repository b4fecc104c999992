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

APP = $(BUILD_DIR)/src/app/nocterra
# Options for the app, e.g. make run ARGS="--camera /dev/video2".
ARGS ?=

# The app in a window. Where there is no display (a server, CI) it walks its main path by itself
# on a virtual display and leaves the screenshots, the kept files' paths and its measurements in
# ./out/.
run: build
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
		$(APP) $(ARGS); \
	else \
		echo "make run: no display here, so Nocterra takes its tour on a virtual display; see out/" >&2; \
		xvfb-run -a -s "-screen 0 1280x1024x24" $(APP) --tour out $(or $(ARGS),--synthetic); \
	fi

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

bench: build
	@bench/run-all $(BUILD_DIR)

clean:
	@rm -rf $(BUILD_DIR) out
