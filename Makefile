# Everyday entry points. Each target installs the Debian packages it needs first.
SHELL := /bin/bash
JOBS ?= $(shell nproc)

# Packages the build and the tests need.
PACKAGES := cmake make g++ pkg-config libcups2-dev libcupsimage2-dev liblcms2-dev libpng-dev libjpeg-dev \
            libqpdf-dev libgtest-dev libgmock-dev libbenchmark-dev \
            cups cups-daemon cups-client cups-ppdc cups-filters cups-ipp-utils ghostscript netpbm \
            libpappl-dev lprint

ASAN_DIR := build/asan
REL_DIR := build/release
FUZZ_DIR := build/fuzz
# Seconds of fuzzing per `make fuzz`; the fuzzer needs clang and its runtime.
FUZZ_TIME ?= 300
FUZZ_PACKAGES := clang libclang-rt-dev zlib1g-dev
# What `make deb` builds and checks the packages with.
DEB_PACKAGES := debhelper dpkg-dev fakeroot lintian
DEB_DIR := build/deb

.PHONY: all deps test golden-update bench fuzz fuzz-decoder clean deb deb-install-check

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

# The end-to-end cases also check the packages, so they are built first.
test: deps deb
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
	cmake --build $(REL_DIR) -j $(JOBS) --target zavcp_bench zavcp_process_bench rastertozavcp \
	    zavcp_ppds zavcp_config
	# glibc's heap thresholds move with a run's own allocations, so two builds of the same
	# code paths could land 12 or 17 ms a card apart; fixed ones make builds comparable.
	MALLOC_MMAP_THRESHOLD_=33554432 MALLOC_TRIM_THRESHOLD_=268435456 $(REL_DIR)/bench/zavcp_bench
	$(REL_DIR)/bench/zavcp_process_bench $(REL_DIR)/rastertozavcp $(REL_DIR)/data/ppd \
	    $(REL_DIR)/config data/demo/card.ps

# The fuzz targets, built with clang in their own tree. Each runs FUZZ_JOBS fuzzers side by
# side for FUZZ_TIME seconds in build/fuzz/run-<target> (logs fuzz-<n>.log), new inputs
# landing in build/fuzz/<target>-corpus, and prints how many inputs they ran.
FUZZ_JOBS ?= 1
FUZZ_MEMORY := -rss_limit_mb=3072
FUZZ_SEEDS_bmp := fuzz/corpus
FUZZ_SEEDS_decoder := fuzz/streams
FUZZ_SEEDS_job := fuzz/jobs
FUZZ_FLAGS_bmp := -malloc_limit_mb=128
FUZZ_FLAGS_decoder := -malloc_limit_mb=512
# The whole-job target fails allocations over 512 MB itself (libcups would give a raster line
# up to 4 GB). Three pages' headers fit in -max_len (a two-sided card and the next one's
# front): each page more is another whole card to render. Inputs that run faster are picked
# more often (a page scaled to the card's resolution costs several times one at it).
FUZZ_FLAGS_job := -timeout=120 -max_len=6144 -close_fd_mask=3 -entropic_scale_per_exec_time=1

.PHONY: fuzz-build fuzz-bmp fuzz-job fuzz-merge

fuzz-build:
	$(MAKE) deps PACKAGES="$(PACKAGES) $(FUZZ_PACKAGES)"
	cmake -S . -B $(FUZZ_DIR) -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZAVCP_FUZZ=ON -DZAVCP_TESTS=OFF
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target bmp_fuzzer decoder_fuzzer job_fuzzer job_seeds
	mkdir -p $(FUZZ_DIR)/job-seeds && $(FUZZ_DIR)/fuzz/job_seeds $(FUZZ_DIR)/job-seeds

fuzz-bmp fuzz-decoder fuzz-job: fuzz-%: fuzz-build
	mkdir -p $(FUZZ_DIR)/$*-corpus $(FUZZ_DIR)/run-$*
	cd $(FUZZ_DIR)/run-$* && rm -f fuzz-*.log && \
	    ../fuzz/$*_fuzzer -jobs=$(FUZZ_JOBS) -workers=$(FUZZ_JOBS) -max_total_time=$(FUZZ_TIME) \
	        -print_final_stats=1 -artifact_prefix=./ $(FUZZ_MEMORY) $(FUZZ_FLAGS_$*) \
	        ../$*-corpus $(CURDIR)/$(FUZZ_SEEDS_$*) $(if $(filter job,$*),../job-seeds); \
	    status=$$?; grep -h number_of_executed_units fuzz-*.log | \
	        awk '{n += $$2} END {print "$* inputs run:", n + 0}'; exit $$status

# `make fuzz` is the BMP loader's.
fuzz: fuzz-bmp

# Minimises each committed corpus together with what the runs found (-merge=1), in place.
define fuzz_merge
	rm -rf $(FUZZ_DIR)/merged-$(1)
	mkdir -p $(FUZZ_DIR)/merged-$(1) $(FUZZ_DIR)/$(1)-corpus $(FUZZ_SEEDS_$(1))
	cd $(FUZZ_DIR) && ./fuzz/$(1)_fuzzer -merge=1 $(FUZZ_MEMORY) $(FUZZ_FLAGS_$(1)) merged-$(1) \
	    $(CURDIR)/$(FUZZ_SEEDS_$(1)) $(1)-corpus $(if $(filter job,$(1)),job-seeds)
	rm -rf $(FUZZ_SEEDS_$(1)) && mv $(FUZZ_DIR)/merged-$(1) $(FUZZ_SEEDS_$(1))

endef
fuzz-merge: fuzz-build
	$(foreach t,bmp decoder job,$(call fuzz_merge,$(t)))

# The sample card through the real CUPS filter chain into build/release/demo/.
demo: deps
	cmake -S . -B $(REL_DIR) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(REL_DIR) -j $(JOBS) --target demo

# The filter into CUPS's filter folder, the PPDs, the configuration folders; DESTDIR works.
install: all
	DESTDIR="$(DESTDIR)" cmake --install $(REL_DIR)

# Debian packages of the tracked files into build/deb/ (dpkg-buildpackage writes its
# artefacts beside the tree it builds), checked with lintian. No tests run inside: the
# end-to-end cases of `make test` check the packages.
deb:
	$(MAKE) deps PACKAGES="$(PACKAGES) $(DEB_PACKAGES)"
	rm -rf $(DEB_DIR) && mkdir -p $(DEB_DIR)/src
	git ls-files -z | tar --null -T - -cf - | tar -xf - -C $(DEB_DIR)/src
	cd $(DEB_DIR)/src && DEB_BUILD_OPTIONS="nocheck noddebs parallel=$(JOBS)" \
	    dpkg-buildpackage -b -us -uc
	lintian --fail-on error --info $(DEB_DIR)/*.changes

# Installs the packages with apt-get, prints and serves from the installed files, then
# purges them and checks nothing is left. It changes the machine, so `make test` does not.
deb-install-check: deb
	cmake -S . -B $(REL_DIR) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(REL_DIR) -j $(JOBS) --target zavcp-test-backend
	bash tools/deb/install-check.sh $(DEB_DIR) $(REL_DIR)/tests/e2e/zavcp-test-backend

clean:
	rm -rf build
