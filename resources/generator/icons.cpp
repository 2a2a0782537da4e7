/*
 * Reads a tab-separated manifest and draws one PNG icon per line with Canvas. Each non-empty line
 * not starting with '#' gives a kind, a name and, for folders, a colour. A tile takes its
 * background hue and white sign from a hash of the name, a folder draws a tab and body in its
 * colour, and a template draws a black ring around a disc. The first bad line or failed write
 * stops the run.
 */
#include "resources/generator/icons.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <optional>
#include <vector>

#include "resources/generator/canvas.h"

namespace menuvia::resources {
namespace {

struct IconLine {
    std::string kind;
    std::string name;
    std::string colour;
};

std::uint32_t nameHash(const std::string& name) {
    // The same name always gives the same hash, so a tile's colour and sign stay the same between
    // runs.
    std::uint32_t hash = 2166136261u;  // FNV-1a
    for (const char c : name) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    return hash;
}

Colour fromHueSaturationValue(double hue, double saturation, double value) {
    // Hue wraps through fmod and picks one of six sectors, fraction being the position inside it:
    // hue 0.5 gives sector 3, fraction 0, so case 3 returns (p, value, value), a cyan; alpha stays
    // at its default 1.
    const double sector = std::fmod(hue, 1.0) * 6;
    const double fraction = sector - std::floor(sector);
    const double p = value * (1 - saturation);
    const double q = value * (1 - saturation * fraction);
    const double t = value * (1 - saturation * (1 - fraction));
    switch (static_cast<int>(sector) % 6) {
        case 0:
            return {value, t, p};
        case 1:
            return {q, value, p};
        case 2:
            return {p, value, t};
        case 3:
            return {p, q, value};
        case 4:
            return {t, p, value};
        default:
            return {value, p, q};
    }
}

std::optional<Colour> parseColour(const std::string& text) {
    // Only '#' plus six characters is taken; "#FF8000" gives (1, 128/255, 0), and text with no
    // leading hex digit makes stoul throw, giving nullopt.
    if (text.size() != 7 || text[0] != '#') {
        return std::nullopt;
    }
    try {
        const auto value = std::stoul(text.substr(1), nullptr, 16);
        return Colour{((value >> 16) & 0xFF) / 255.0, ((value >> 8) & 0xFF) / 255.0,
                      (value & 0xFF) / 255.0};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

Shape sign(std::uint32_t choice) {
    // Five signs by choice modulo 5: ring, plus, diamond, triangle, and three bars whose last is
    // shorter.
    switch (choice % 5) {
        case 0:
            return ring(0.5, 0.5, 0.24, 0.14);
        case 1:
            return unite(roundedRectangle(0.44, 0.24, 0.56, 0.76, 0.03),
                         roundedRectangle(0.24, 0.44, 0.76, 0.56, 0.03));
        case 2:
            return polygon({{0.5, 0.22}, {0.78, 0.5}, {0.5, 0.78}, {0.22, 0.5}});
        case 3:
            return polygon({{0.5, 0.24}, {0.78, 0.74}, {0.22, 0.74}});
        default:
            return unite(unite(roundedRectangle(0.26, 0.28, 0.74, 0.36, 0.03),
                               roundedRectangle(0.26, 0.46, 0.74, 0.54, 0.03)),
                         roundedRectangle(0.26, 0.64, 0.62, 0.72, 0.03));
    }
}

void drawTile(Canvas& canvas, const std::string& name) {
    const auto hash = nameHash(name);
    // The low 16 bits set the hue and the high 16 bits choose the sign, so both come from one hash
    // without sharing bits.
    const double hue = (hash & 0xFFFF) / 65536.0;
    canvas.fill(roundedRectangle(0.06, 0.06, 0.94, 0.94, 0.2),
                fromHueSaturationValue(hue, 0.55, 0.82));
    canvas.fill(sign(hash >> 16), {1, 1, 1, 0.95});
}

void drawFolder(Canvas& canvas, const Colour& colour) {
    const Colour tab{colour.red * 0.8, colour.green * 0.8, colour.blue * 0.8};
    // The tab goes first at 80% brightness; the body then covers its part below 0.28, leaving a
    // strip showing above.
    canvas.fill(roundedRectangle(0.08, 0.18, 0.48, 0.4, 0.05), tab);
    canvas.fill(roundedRectangle(0.08, 0.28, 0.92, 0.84, 0.07), colour);
}

void drawTemplate(Canvas& canvas) {
    canvas.fill(ring(0.5, 0.5, 0.42, 0.32), {0, 0, 0});
    canvas.fill(disc(0.5, 0.5, 0.16), {0, 0, 0});
}

std::optional<IconLine> parseLine(const std::string& line) {
    IconLine parsed;
    std::string* fields[3] = {&parsed.kind, &parsed.name, &parsed.colour};
    std::size_t start = 0;
    // Splits up to three tab-separated fields; a missing trailing field stays empty
    // ("folder\tDocs" leaves colour empty) and text after a third tab is ignored. Without a
    // further tab, start moves past the end and ends the loop.
    for (int field = 0; field < 3 && start <= line.size(); ++field) {
        const auto tab = line.find('\t', start);
        *fields[field] = line.substr(start, tab == std::string::npos ? tab : tab - start);
        start = tab == std::string::npos ? line.size() + 1 : tab + 1;
    }
    if (parsed.kind.empty() || parsed.name.empty()) {
        return std::nullopt;
    }
    return parsed;
}

bool drawLine(const IconLine& icon, Canvas& canvas, std::string& failure) {
    if (icon.kind == "tile") {
        drawTile(canvas, icon.name);
    } else if (icon.kind == "template") {
        drawTemplate(canvas);
    } else if (auto colour = parseColour(icon.colour); icon.kind == "folder" && colour) {
        drawFolder(canvas, *colour);
    } else {
        failure = "unknown image kind or colour for " + icon.name;
        return false;
    }
    return true;
}

}  // namespace

bool writeIcons(const std::filesystem::path& manifest, const std::filesystem::path& folder,
                int size, std::string& failure) {
    std::ifstream in(manifest);
    if (!in) {
        failure = "cannot read " + manifest.string();
        return false;
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        const auto icon = parseLine(line);
        // A fresh canvas per line, so no icon inherits another's pixels.
        Canvas canvas(size);
        if (!icon || !drawLine(*icon, canvas, failure)) {
            // A parse failure has set no message, so a fixed hint stands in; a draw failure's
            // message gets the manifest and line prefix.
            failure = manifest.string() + ":" + std::to_string(number) + ": " +
                      (icon ? failure : "expected <kind> TAB <name>");
            return false;
        }
        // The file is named after the icon's name, so a later line with the same name overwrites
        // it; a write failure returns without the line prefix.
        if (!canvas.writePng(folder / (icon->name + ".png"), failure)) {
            return false;
        }
    }
    return true;
}

}  // namespace menuvia::resources
