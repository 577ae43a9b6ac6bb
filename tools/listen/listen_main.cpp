// tabuh-listen [--instrument NAME] [--reference REF.wav] INPUT.wav
//
// Hears a recording as the app hears its microphone: in blocks of 128
// frames, causally, through the core's Listener, with what the app played
// over the same span (REF.wav, same start) as the echo reference. Prints
// one JSON object per onset and line, in time order:
//   {"t": s, "decidedAt": s, "stroke": "Rebana_dung" or null, "kind": "open"|"deep"|"tak"|"jingle"}
// Exit 0; 2 with one line on stderr for a file it cannot read or bad arguments.
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "audio/listen/listener.h"
#include "input_wav.h"

namespace {

constexpr std::size_t kBlock = 128;

int fail(const std::string& message)
{
    std::cerr << "tabuh-listen: " << message << "\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    std::optional<std::string> instrument, referencePath, inputPath;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--instrument" || arg == "--reference") && i + 1 < argc)
            (arg == "--instrument" ? instrument : referencePath) = argv[++i];
        else if (!arg.empty() && arg[0] != '-' && !inputPath)
            inputPath = arg;
        else
            return fail("usage: tabuh-listen [--instrument NAME] [--reference REF.wav] INPUT.wav");
    }
    if (!inputPath)
        return fail("usage: tabuh-listen [--instrument NAME] [--reference REF.wav] INPUT.wav");
    std::span<const int> candidates = StrokeSet::all();
    if (instrument) {
        const auto strokes = StrokeSet::instrument(*instrument);
        if (!strokes)
            return fail("unknown instrument " + *instrument +
                        " (Rebana, Ketipung, Balasik, Tamborin, Icik, Marawis, Tam, Jidor, BasSteal, BasBanjari)");
        candidates = *strokes;
    }
    InputWav input, reference;
    try {
        input = InputWav::read(*inputPath);
    } catch (const std::exception& e) {
        return fail("cannot read " + *inputPath + ": " + e.what());
    }
    if (referencePath) {
        try {
            reference = InputWav::read(*referencePath);
        } catch (const std::exception& e) {
            return fail("cannot read " + *referencePath + ": " + e.what());
        }
        if (reference.rate != input.rate)
            return fail("cannot read " + *referencePath + ": its sample rate is not the input's");
        reference.samples.resize(input.samples.size(), 0.0f);
    }

    Listener listener(input.rate, candidates);
    std::vector<Listener::Heard> heard;
    const std::span<const float> in(input.samples), ref(reference.samples);
    for (std::size_t at = 0; at < in.size(); at += kBlock) {
        const std::size_t n = std::min(kBlock, in.size() - at);
        listener.process(in.subspan(at, n), referencePath ? ref.subspan(at, n) : std::span<const float>{});
        for (const auto& h : listener.take())
            heard.push_back(h);
    }
    for (const auto& h : heard) {
        // The stroke's name goes straight into the line: GCC 12 at -O3 takes building it as a std::string for an
        // overlapping copy (-Wrestrict).
        const std::string kind(StrokeSet::kindName(h.kind));
        if (h.stroke < 0) {
            std::printf("{\"t\": %.6f, \"decidedAt\": %.6f, \"stroke\": null, \"kind\": \"%s\"}\n", h.time, h.decidedAt,
                kind.c_str());
        } else {
            const std::string_view name = StrokeSet::name(h.stroke);
            std::printf("{\"t\": %.6f, \"decidedAt\": %.6f, \"stroke\": \"%.*s\", \"kind\": \"%s\"}\n", h.time,
                h.decidedAt, static_cast<int>(name.size()), name.data(), kind.c_str());
        }
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
