# Everyday entry points. Each target installs the Debian packages it needs first.
SHELL := /bin/bash
JOBS ?= $(shell nproc)

# Packages the build and the tests need.
PACKAGES := cmake make g++ pkg-config libcups2-dev libcupsimage2-dev liblcms2-dev libpng-dev \
            libgtest-dev libgmock-dev libbenchmark-dev \
            cups cups-daemon cups-client cups-ppdc cups-filters ghostscript

ASAN_DIR := build/asan
REL_DIR := build/release

.PHONY: all deps test bench clean

all: deps
	cmake -S . -B $(REL_DIR) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(REL_DIR) -j $(JOBS)

# Installs what is missing, non-interactively; without root it prints the line to run.
deps:
	@missing=""; for p in $(PACKAGES); do \
	    dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	    if [ "$$(id -u)" -ne 0 ]; then \
	        echo "Missing packages. Run as root:"; \
	        echo "  apt-get install -y$$missing"; exit 1; \
	    fi; \
	    echo "Installing:$$missing"; \
	    export DEBIAN_FRONTEND=noninteractive; \
	    apt-get update -q </dev/null && \
	    apt-get install -y -q --no-install-recommends $$missing </dev/null; \
	fi

test: deps
	cmake -S . -B $(ASAN_DIR) -DCMAKE_BUILD_TYPE=Debug -DZAVCP_SANITIZE=ON
	cmake --build $(ASAN_DIR) -j $(JOBS)
	cd $(ASAN_DIR) && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j $(JOBS)

bench: deps
	cmake -S . -B $(REL_DIR) -DCMAKE_BUILD_TYPE=Release -DZAVCP_BENCH=ON
	cmake --build $(REL_DIR) -j $(JOBS) --target zavcp_bench
	$(REL_DIR)/bench/zavcp_bench

clean:
	rm -rf build
