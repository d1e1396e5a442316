// dodari-sample-game OUTDIR: writes the sample game folder.
#include <cstdio>
#include <exception>

#include "sample_game.h"

int main(int argc, char** argv)
{
    // Any argument count other than one prints usage and exits with 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: dodari-sample-game OUTDIR\n");
        return 2;
    }
    // A std::exception thrown while building or writing is reported, with exit status 1.
    try {
        dodari::sample::SampleGame game;
        dodari::sample::buildSampleGame(game);
        game.write(argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "dodari-sample-game: %s\n", e.what());
        return 1;
    }
    return 0;
}
