# Wrapper around CMake: `make run` starts the engine, `make test` runs every test.
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
PREFIX     ?= /usr/local
GAMES      ?= 2

.PHONY: all build run test test-slow sanitize bench install match soak fuzz clean package

all: build

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=$(PREFIX)

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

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

bench: build
	./$(BUILD)/bench/perft_bench
	./$(BUILD)/bench/search_bench

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# GAMES games against fairymax under the real xboard GUI (headless, colours alternating),
# at MOVES moves in MINUTES (minutes or minutes:seconds), plus INC seconds a move if given;
# the PGN (match.pgn) and the logs go to MATCH_OUT (out/match). SHARED=N plays N games at once with
# every GUI and engine on one processor, SHARED_CPU (taskset), as on a busy laptop.
# UCI=1 plays Brindlefox in UCI mode behind Debian's polyglot. PONDER=1 or PONDER=0 has both
# engines ponder or neither (xboard's own default is on; Brindlefox ponders in UCI mode only).
MINUTES    ?= 1
MOVES      ?= 40
SHARED_CPU ?= $(shell expr $$(nproc) - 1)
MATCH_OUT  ?= out/match
match: build
	python3 tools/match.py --engine $(BUILD)/console/brindlefox --games $(GAMES) \
	    --minutes $(MINUTES) --moves $(MOVES) $(if $(INC),--inc $(INC)) \
	    $(if $(SHARED),--parallel $(SHARED) --cpus $(SHARED_CPU)) $(if $(UCI),--uci) \
	    $(if $(filter 1,$(PONDER)),--ponder)$(if $(filter 0,$(PONDER)),--no-ponder) --out $(MATCH_OUT)

# Every libFuzzer target for FUZZ_SECONDS each, built with clang in build-fuzz; the corpus
# grows there from run to run. Fails on any finding.
FUZZ_SECONDS ?= 600
fuzz:
	tools/fuzz.sh $(FUZZ_SECONDS)

# The full soak: SOAK_GAMES self-play games and a few past 1000 plies, through the
# executable, every move refereed by stockfish.
SOAK_GAMES ?= 400
soak: build
	python3 tests/soak/soak.py --engine $(BUILD)/console/brindlefox --games $(SOAK_GAMES) --long-games 4

# The Debian package, brindlefox_VERSION_ARCH.deb in $(PKG_BUILD), from a Release build of the
# program alone laid out as Debian's engines are (/usr/games, /usr/share/games/plugins).
PKG_BUILD ?= build-package
package:
	cmake -S . -B $(PKG_BUILD) -DCMAKE_BUILD_TYPE=Release -DBRINDLEFOX_DEB=ON \
	      -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games -DBRINDLEFOX_TESTS=OFF -DBRINDLEFOX_BENCH=OFF
	cmake --build $(PKG_BUILD) -j $(JOBS)
	cd $(PKG_BUILD) && cpack -G DEB
	@ls $(PKG_BUILD)/brindlefox_*.deb

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(PKG_BUILD)
