# Wrapper around CMake: `make run` starts the engine, `make test` runs every test.
#
# The Release build is trained on the benchmarks first (cmake/profile_guided.cmake), with
# clang where it and its llvm-profdata are installed, g++ otherwise. PGO=0 (`make dev`) is
# the plain Release build, in build-dev, for quick edit cycles: `make test PGO=0`.
PGO        ?= 1
ifeq ($(PGO),0)
BUILD      ?= build-dev
else
BUILD      ?= build
endif
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
JOBS       ?= $(shell nproc)
PREFIX     ?= /usr/local
GAMES      ?= 2

CLANG_PROFDATA := $(shell v=$$(clang++ -dumpversion 2>/dev/null | cut -d. -f1) && [ -n "$$v" ] \
                    && { command -v llvm-profdata-$$v || command -v llvm-profdata; })
COMPILER   ?= $(if $(CLANG_PROFDATA),clang++,c++)
CONFIGURE  := -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=$(COMPILER) \
              -DBRINDLEFOX_PGO=$(if $(filter 0,$(PGO)),OFF,ON)

.PHONY: all build dev run test test-slow sanitize tsan bench install match soak soak960 soak-timed fuzz \
        fuzz-campaign clean package

all: build

# Configured afresh whenever these settings differ from the ones the build folder was made
# with (CMake would keep a changed compiler's folder but forget the other settings).
build:
	@if [ "$$(cat $(BUILD)/make-configure 2>/dev/null)" != "$(CONFIGURE)" ]; then \
	    rm -rf $(BUILD)/CMakeCache.txt $(BUILD)/CMakeFiles \
	    && cmake -S . -B $(BUILD) $(CONFIGURE) -DCMAKE_INSTALL_PREFIX=$(PREFIX) \
	    && echo "$(CONFIGURE)" > $(BUILD)/make-configure; fi
	cmake --build $(BUILD) -j $(JOBS)

dev:
	$(MAKE) build PGO=0

run: build
	@./$(BUILD)/console/brindlefox

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) -LE slow

test-slow: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The unit tests, shallow perft and transcripts under address and undefined-behaviour
# sanitizers.
sanitize:
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DBRINDLEFOX_SANITIZE=ON -DBRINDLEFOX_BENCH=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS) -LE 'slow|nosan'

# The engine's threads under clang's thread sanitizer: the threaded tests and the executable's
# threaded transcript.
tsan:
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	      -DBRINDLEFOX_TSAN=ON -DBRINDLEFOX_BENCH=OFF
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target engine_test brindlefox
	ctest --test-dir $(TSAN_BUILD) --output-on-failure -j $(JOBS) -L threads

bench: build
	./$(BUILD)/bench/perft_bench
	./$(BUILD)/bench/search_bench

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# GAMES games against fairymax under the real xboard GUI (headless, colours alternating),
# at MOVES moves in MINUTES (minutes or minutes:seconds), plus INC seconds a move if given;
# the PGN (match.pgn) and the logs go to MATCH_OUT (out/match). SHARED=N plays N games at once with
# every GUI and engine on one processor, SHARED_CPU (taskset), as on a busy laptop.
# UCI=1 plays Brindlefox in UCI mode behind Debian's polyglot. STOCKFISH=N plays Debian's
# stockfish at Skill Level N (0-20, behind polyglot) instead of fairymax, and
# VARIANT=fischerandom plays Chess960, xboard drawing each game's starting position.
# PONDER=1 or PONDER=0 has both engines ponder or neither (xboard's own default is on).
MINUTES    ?= 1
MOVES      ?= 40
SHARED_CPU ?= $(shell expr $$(nproc) - 1)
MATCH_OUT  ?= out/match
match: build
	python3 tools/match.py --engine $(BUILD)/console/brindlefox --games $(GAMES) \
	    --minutes $(MINUTES) --moves $(MOVES) $(if $(INC),--inc $(INC)) \
	    $(if $(SHARED),--parallel $(SHARED) --cpus $(SHARED_CPU)) $(if $(UCI),--uci) \
	    $(if $(STOCKFISH),--opponent /usr/games/stockfish --opponent-uci --opponent-option "Skill Level=$(STOCKFISH)") \
	    $(if $(VARIANT),--variant $(VARIANT)) \
	    $(if $(filter 1,$(PONDER)),--ponder)$(if $(filter 0,$(PONDER)),--no-ponder) --out $(MATCH_OUT)

# Every libFuzzer target for FUZZ_SECONDS each, built with clang in build-fuzz; the corpus
# grows there from run to run. Fails on any finding.
FUZZ_SECONDS ?= 600
fuzz:
	tools/fuzz.sh $(FUZZ_SECONDS)

# A fuzzing campaign: every target at once for MINUTES minutes (default 60), one instance per
# processor of CPUS (a taskset list, 2-7,9) or JOBS instances, from the seeds and a corpus
# kept in CORPUS_DIR (~/.cache/brindlefox-fuzz); the table goes to FUZZ_OUT/summary.txt
# (out/fuzz-campaign). Fails on any finding. tools/fuzz_campaign.sh explains the rest.
# Only the knobs given to make are passed on (MINUTES and JOBS mean other things above).
FUZZ_KNOBS = $(foreach v,MINUTES CPUS JOBS CORPUS_DIR FUZZ_OUT,$(if $(filter command line,$(origin $(v))),$(v)='$($(v))'))
fuzz-campaign:
	$(FUZZ_KNOBS) tools/fuzz_campaign.sh

# The full soak: SOAK_GAMES self-play games and a few past 1000 plies, through the
# executable, every move refereed by stockfish; PROTOCOL=uci plays them through UCI, THREADS=N
# with Threads N.
# soak960: SOAK960_GAMES games from random Chess960 positions in each protocol.
SOAK_GAMES    ?= 400
SOAK960_GAMES ?= 500
soak: build
	python3 tests/soak/soak.py --engine $(BUILD)/console/brindlefox --games $(SOAK_GAMES) --long-games 4 \
	    $(if $(PROTOCOL),--protocol $(PROTOCOL)) $(if $(THREADS),--threads $(THREADS))

soak960: build
	python3 tests/soak/soak.py --engine $(BUILD)/console/brindlefox --games $(SOAK960_GAMES) --long-games 2 \
	    --chess960 --protocol xboard
	python3 tests/soak/soak.py --engine $(BUILD)/console/brindlefox --games $(SOAK960_GAMES) --long-games 2 \
	    --chess960 --protocol uci

# The timed soak: SOAK_TIMED_GAMES games in each cell of protocol (uci, xboard), threads (1, 4),
# variant (standard, chess960) and control (2+0.05, 0.5+0.05) against stockfish at Skill Level
# 0-3 under real clocks, SOAK_PARALLEL at once; SHARED=N plays N at once on processor SHARED_CPU
# instead. PROTOCOL and THREADS (a list: 1,4) narrow it; SOAK_TIMED_ARGS passes more options
# (tests/soak/soak_timed.py --help). The table goes to out/soak-timed/summary.txt.
SOAK_TIMED_GAMES ?= 10
SOAK_PARALLEL    ?= 4
soak-timed: build
	python3 tests/soak/soak_timed.py --engine $(BUILD)/console/brindlefox --games $(SOAK_TIMED_GAMES) \
	    $(if $(SHARED),--parallel $(SHARED) --shared-cpu $(SHARED_CPU),--parallel $(SOAK_PARALLEL)) \
	    $(if $(PROTOCOL),--protocols $(PROTOCOL)) $(if $(THREADS),--threads $(THREADS)) $(SOAK_TIMED_ARGS)

# The Debian package, brindlefox_VERSION_ARCH.deb in $(PKG_BUILD), from a Release build of the
# program alone laid out as Debian's engines are (/usr/games, /usr/share/games/plugins).
PKG_BUILD ?= build-package
package:
	cmake -S . -B $(PKG_BUILD) $(CONFIGURE) -DBRINDLEFOX_DEB=ON \
	      -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games -DBRINDLEFOX_TESTS=OFF -DBRINDLEFOX_BENCH=OFF
	cmake --build $(PKG_BUILD) -j $(JOBS)
	cd $(PKG_BUILD) && cpack -G DEB
	@ls $(PKG_BUILD)/brindlefox_*.deb

clean:
	rm -rf $(BUILD) build build-dev $(ASAN_BUILD) $(TSAN_BUILD) $(PKG_BUILD)
