// Prints every slide of the .pptx named on the command line to a PDF, as the
// "Torvane PDF" printer's converter paints them (Letter paper, fit to page),
// and prints the page count.
#include <cstdio>
#include <exception>

#include "powerpoint/model/load.h"
#include "powerpoint/print/print_converter.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: print_deck DECK.pptx OUT.pdf\n");
        return 2;
    }
    try {
        auto deck = powerpoint::model::load_presentation(argv[1]);
        powerpoint::print::PrintJobSettings job;
        job.print_hidden = true;
        job.fit_to_page = true;
        powerpoint::print::PrintResult r = powerpoint::print::write_print_pdf(*deck, job, {612, 792}, argv[2]);
        if (!r.ok()) {
            std::fprintf(stderr, "print_deck: %s\n", r.message.c_str());
            return 1;
        }
        std::printf("%d\n", r.pages);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "print_deck: %s\n", e.what());
        return 1;
    }
    return 0;
}
