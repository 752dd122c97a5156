# Everyday entry points. Each target installs the Debian packages it needs first.
SHELL := /bin/bash
JOBS ?= $(shell nproc)

# Packages the build and the tests need.
PACKAGES := cmake make g++ pkg-config libcups2-dev libcupsimage2-dev liblcms2-dev libpng-dev \
            libgtest-dev libgmock-dev libbenchmark-dev \
            cups cups-daemon cups-client cups-ppdc cups-filters cups-ipp-utils ghostscript netpbm

ASAN_DIR := build/asan
REL_DIR := build/release
FUZZ_DIR := build/fuzz
# Seconds of fuzzing per `make fuzz`; the fuzzer needs clang and its runtime.
FUZZ_TIME ?= 300
FUZZ_PACKAGES := clang libclang-rt-dev

.PHONY: all deps test golden-update bench fuzz fuzz-decoder clean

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

# Rewrites the committed golden listings from what the filter prints now.
golden-update: deps
	cmake -S . -B $(ASAN_DIR) -DCMAKE_BUILD_TYPE=Debug -DZAVCP_SANITIZE=ON
	cmake --build $(ASAN_DIR) -j $(JOBS) --target zavcp_golden_tests
	cd $(ASAN_DIR) && ZAVCP_GOLDEN_UPDATE=1 ctest -R '^golden\.' -j $(JOBS)

bench: deps
	cmake -S . -B $(REL_DIR) -DCMAKE_BUILD_TYPE=Release -DZAVCP_BENCH=ON
	cmake --build $(REL_DIR) -j $(JOBS) --target zavcp_bench
	$(REL_DIR)/bench/zavcp_bench

# The loader's fuzzer, built with clang in its own tree; new findings land in the corpus.
fuzz:
	$(MAKE) deps PACKAGES="$(PACKAGES) $(FUZZ_PACKAGES)"
	cmake -S . -B $(FUZZ_DIR) -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZAVCP_FUZZ=ON -DZAVCP_TESTS=OFF
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target bmp_fuzzer
	mkdir -p $(FUZZ_DIR)/corpus
	cd $(FUZZ_DIR) && ./fuzz/bmp_fuzzer -max_total_time=$(FUZZ_TIME) corpus $(CURDIR)/fuzz/corpus

# The command-stream decoder's fuzzer, in the same tree; seeds in fuzz/streams.
fuzz-decoder:
	$(MAKE) deps PACKAGES="$(PACKAGES) $(FUZZ_PACKAGES)"
	cmake -S . -B $(FUZZ_DIR) -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZAVCP_FUZZ=ON -DZAVCP_TESTS=OFF
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target decoder_fuzzer
	mkdir -p $(FUZZ_DIR)/stream-corpus
	cd $(FUZZ_DIR) && ./fuzz/decoder_fuzzer -max_total_time=$(FUZZ_TIME) stream-corpus \
	    $(CURDIR)/fuzz/streams

# The sample card through the real CUPS filter chain into build/release/demo/.
demo: deps
	cmake -S . -B $(REL_DIR) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(REL_DIR) -j $(JOBS) --target demo

# The filter into CUPS's filter folder, the PPDs, the configuration folders; DESTDIR works.
install: all
	DESTDIR="$(DESTDIR)" cmake --install $(REL_DIR)

clean:
	rm -rf build
