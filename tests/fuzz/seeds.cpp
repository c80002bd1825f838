// Writes the fuzz target's seeds into a directory: the committed images and every file of the
// table of bad images made from each of them. Usage: drovna-fuzz-seeds DIRECTORY

#include <fstream>
#include <iostream>
#include <string>

#include "badimages.h"
#include "repository.h"

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::cerr << "usage: drovna-fuzz-seeds DIRECTORY\n";
        return 2;
    }
    const std::string directory = argv[1];
    int written = 0;
    for (const char* name : {"font", "cursor", "star"}) {
        const std::string committed =
            ReadFile(RepositoryFile(std::string("data/") + name + ".png"));
        if (committed.empty()) {
            std::cerr << "drovna-fuzz-seeds: no data/" << name << ".png\n";
            return 1;
        }
        std::ofstream(directory + "/" + name + ".png", std::ios::binary) << committed;
        ++written;
        int number = 0;
        for (const BadImage& image : BadImages()) {
            if (!image.seed) continue;
            image.place(directory + "/" + name + "-bad" + std::to_string(++number), committed);
            ++written;
        }
    }
    std::cout << "drovna-fuzz-seeds: " << written << " files\n";
    return 0;
}
