// libFuzzer entry: any bytes through the command-stream decoder, fed in pieces, then
// through the inspector's card bookkeeping, listings and panel pictures.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <utility>
#include <vector>

#include "decoder/StreamDecoder.h"
#include "inspect/Inspect.h"
#include "inspect/PanelImage.h"

namespace {

void Check(bool ok) {
    if (!ok)
        std::abort();
}

bool Same(const zvdec::Event& a, const zvdec::Event& b) {
    return a.offset == b.offset && a.length == b.length && a.command == b.command &&
           a.problem == b.problem && a.params == b.params && a.bitmap == b.bitmap;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zvdec::Options options;
    options.rwDataBytes = 1 + size % 97;  // short rewritable data, so fuzzed inputs reach its end
    const std::vector<zvdec::Event> whole = zvdec::StreamDecoder::DecodeAll(data, size, options);

    // Pieces of any size decode as the whole, and every byte belongs to one event.
    zvdec::StreamDecoder dec(options);
    std::vector<zvdec::Event> pieces;
    size_t piece = 1 + (size ? data[0] % 61 : 0);
    for (size_t at = 0; at < size; at += piece) {
        dec.Feed(data + at, std::min(piece, size - at));
        for (zvdec::Event& e : dec.Take())
            pieces.push_back(std::move(e));
    }
    dec.Finish();
    for (zvdec::Event& e : dec.Take())
        pieces.push_back(std::move(e));
    Check(pieces.size() == whole.size());
    uint64_t end = 0;
    for (size_t i = 0; i < whole.size(); ++i) {
        Check(Same(pieces[i], whole[i]));
        Check(whole[i].offset == end && whole[i].length > 0);
        end += whole[i].length;
    }
    Check(end == size);

    // Pictures of every panel, and of all of them together.
    std::vector<zvinspect::Plane> planes;
    const zvinspect::Printer printer{size % 2 == 0, 81};
    const zvdec::Event* area = nullptr;
    for (const zvdec::Event& e : whole) {
        if (e.command == zvdec::Command::SetYMC || e.command == zvdec::Command::SetK)
            area = &e;
        const zvinspect::Band band = zvinspect::PanelBand(e, area, printer);
        zvinspect::Plane plane;
        std::string why;
        if (planes.size() < 4 &&
            zvinspect::PlaceBand(e.bitmap.data(), e.bitmap.size(), band, plane, why)) {
            Check(zvinspect::PanelPicture(e.text, plane).px.size() == plane.ink.size() * 3);
            planes.push_back(std::move(plane));
        }
    }
    std::vector<std::pair<std::string, const zvinspect::Plane*>> all;
    for (const zvinspect::Plane& p : planes)
        all.emplace_back(all.size() % 2 ? "OverCort" : "Cyan", &p);
    zvinspect::Composite(all);

    // The whole tool on the stream, both listings.
    for (bool json : {false, true}) {
        std::FILE* in = fmemopen(const_cast<uint8_t*>(data), size, "rb");
        if (!in)
            break;
        zvinspect::InspectOptions inspect;
        inspect.json = json;
        std::ostringstream out, err;
        const int status = zvinspect::Inspect(inspect, in, out, err);
        std::fclose(in);
        Check(status == zvinspect::kSound || status == zvinspect::kFaulty);
    }
    return 0;
}
