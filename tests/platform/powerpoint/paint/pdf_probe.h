// Reading back the PDFs the painter writes, with tools no one here wrote:
// pikepdf (Debian's python3-pikepdf) walks the content streams and reports
// every painted path in page space (CTM folded in) as JSON-like lines;
// poppler's pdftotext and pdfinfo give the text and the page sizes.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "deck_fixture.h"

namespace probe {

inline std::string run(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    pclose(p);
    return out;
}

// One painted path: its operator (S, f, B...), its segments in page space
// ("m x y", "l x y", "c ...", "h"; a rectangle is expanded to m l l l h),
// the stroke width in page units and the colours in force.
struct PaintedPath {
    std::string op;
    std::vector<std::string> kinds;
    std::vector<std::pair<double, double>> points;  // the end point of each segment ("h" repeats the start)
    double line_width = 0;
    double fill[3] = {0, 0, 0};  // the non-stroking and stroking RGB in force (0..1)
    double stroke[3] = {0, 0, 0};
};

struct Page {
    double width = 0, height = 0;
    std::vector<PaintedPath> paths;
};

inline const char* kScript = R"PY(
import sys, pikepdf
pdf = pikepdf.open(sys.argv[1])
def mul(a, b):
    return [a[0]*b[0]+a[1]*b[2], a[0]*b[1]+a[1]*b[3], a[2]*b[0]+a[3]*b[2], a[2]*b[1]+a[3]*b[3],
            a[4]*b[0]+a[5]*b[2]+b[4], a[4]*b[1]+a[5]*b[3]+b[5]]
def walk(obj, ctm, res):
    stack = []; lw = 1.0; path = []; start = None; fill = (0, 0, 0); ink = (0, 0, 0)
    for operands, op in pikepdf.parse_content_stream(obj):
        op = str(op); v = [float(x) for x in operands] if op in ('cm','m','l','c','v','y','re','w') else []
        T = lambda x, y: (x*ctm[0]+y*ctm[2]+ctm[4], x*ctm[1]+y*ctm[3]+ctm[5])
        if op == 'q': stack.append((ctm, lw, fill, ink))
        elif op == 'Q': ctm, lw, fill, ink = stack.pop()
        elif op == 'rg': fill = tuple(float(x) for x in operands)
        elif op == 'RG': ink = tuple(float(x) for x in operands)
        elif op == 'g': fill = (float(operands[0]),) * 3
        elif op == 'G': ink = (float(operands[0]),) * 3
        elif op == 'cm': ctm = mul(v, ctm)
        elif op == 'w': lw = v[0]
        elif op == 'm': start = T(v[0], v[1]); path.append(('m',) + start)
        elif op == 'l': path.append(('l',) + T(v[0], v[1]))
        elif op in ('c', 'v', 'y'): path.append(('c',) + T(v[-2], v[-1]))
        elif op == 'h': path.append(('h',) + (start or (0, 0)))
        elif op == 're':
            x, y, w, h = v
            pts = [T(x, y), T(x+w, y), T(x+w, y+h), T(x, y+h)]
            path += [('m',) + pts[0], ('l',) + pts[1], ('l',) + pts[2], ('l',) + pts[3], ('h',) + pts[0]]
            start = pts[0]
        elif op in ('S', 's', 'f', 'F', 'f*', 'B', 'B*', 'b', 'b*'):
            scale = (abs(ctm[0]*ctm[3] - ctm[1]*ctm[2])) ** 0.5
            print('path', op, lw * scale, '%.3f %.3f %.3f %.3f %.3f %.3f' % (fill + ink), ' '.join('%s %.4f %.4f' % s for s in path))
            path = []
        elif op == 'n': path = []
        elif op == 'Do' and res is not None:
            xo = res.get('/XObject', {}).get(str(operands[0]))
            if xo is not None and xo.get('/Subtype') == '/Form':
                m = [float(x) for x in xo.get('/Matrix', [1, 0, 0, 1, 0, 0])]
                walk(xo, mul(m, ctm), xo.get('/Resources'))
for page in pdf.pages:
    mb = [float(x) for x in page.MediaBox]
    print('page', mb[2] - mb[0], mb[3] - mb[1])
    walk(page, [1, 0, 0, 1, 0, 0], page.get('/Resources'))
)PY";

inline std::vector<Page> pages(const std::string& pdf) {
    std::string script = fixtures::temp_dir() + "/probe.py";
    std::ofstream(script) << kScript;
    std::istringstream in(run("/usr/bin/python3 " + script + " '" + pdf + "' 2>&1"));
    std::vector<Page> out;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        std::string tag;
        ls >> tag;
        if (tag == "page") {
            out.emplace_back();
            ls >> out.back().width >> out.back().height;
        } else if (tag == "path" && !out.empty()) {
            PaintedPath p;
            ls >> p.op >> p.line_width >> p.fill[0] >> p.fill[1] >> p.fill[2] >> p.stroke[0] >> p.stroke[1] >>
                p.stroke[2];
            std::string k;
            double x, y;
            while (ls >> k >> x >> y) p.kinds.push_back(k), p.points.push_back({x, y});
            out.back().paths.push_back(std::move(p));
        } else {
            ADD_FAILURE() << "probe: " << line;
        }
    }
    return out;
}

// The words of a text, one space between each.
inline std::string words(const std::string& text) {
    std::istringstream in(text);
    std::string w, out;
    while (in >> w) out += (out.empty() ? "" : " ") + w;
    return out;
}

}  // namespace probe
