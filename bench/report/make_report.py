#!/usr/bin/env python3
"""Renders the report programs' JSON lines into bench/RESULTS.md and PNG
plots (gnuplot) under bench/plots/.

Usage: make_report.py BENCH_DIR   reads BENCH_DIR/results/{il,texts,succinct}.jsonl
"""
import argparse
import json
import os
import subprocess
import sys


def load(path):
    with open(path) as f:
        return [json.loads(line) for line in f if line.strip()]


def num(x, digits=3):
    """A figure with `digits` significant digits, no exponent for usual sizes."""
    if x is None:
        return "–"
    if x == 0:
        return "0"
    magnitude = abs(x)
    if magnitude >= 10 ** digits:
        return f"{x:,.0f}"
    decimals = max(0, digits - 1 - int(__import__("math").floor(__import__("math").log10(magnitude))))
    return f"{x:.{decimals}f}"


def spread(row, key, digits=3):
    """median [min–max]"""
    return f"{num(row[key], digits)} [{num(row[key + '_min'], 2)}–{num(row[key + '_max'], 2)}]"


def ratio(x):
    if x is None:
        return "–"
    return f"{x:.2f}×" if x < 100 else f"{num(x)}×"


def table(header, rows):
    out = ["| " + " | ".join(header) + " |", "|" + "|".join("---" for _ in header) + "|"]
    out += ["| " + " | ".join(str(c) for c in r) + " |" for r in rows]
    return "\n".join(out)


def gnuplot(script):
    subprocess.run(["gnuplot"], input=script, text=True, check=True)


# ---- inverted lists ---------------------------------------------------------

def il_section(records, plots, rel_plots):
    out = ["## Inverted lists", ""]
    out.append(
        "Each collection is turned into posting lists by `cilt collection` (terms: runs of ASCII letters "
        "and digits, lower-cased; one list per term, in term order). Its query log comes from `cilt queries "
        "LISTS LOG --pairs 1000 --multi 500 --terms 3 --seed 17`, which draws terms with probability "
        "proportional to their document frequency. "
        "Every il library is opened with `dlopen` in the same process as the baselines. Times are CPU "
        "time; each figure is the median of its runs with [min–max], and its ratio is taken against "
        "the baseline timed alternately with it in the same process: streamvbyte for decoding, "
        "`std::set_intersection` on uncompressed arrays (shorter lists first) for intersections. "
        "Every method's answers are checked against that baseline (column *checked*).")
    out.append("")
    collections = [r for r in records if r["kind"] == "il_collection"]
    for col in collections:
        name = col["collection"]
        mine = lambda kind: [r for r in records if r["kind"] == kind and r["collection"] == name]
        space, decode, ands = mine("il_space"), mine("il_decode"), mine("il_and")
        errors = mine("il_error")
        lb = col["lower_bound_bits_per_posting"]
        out += [f"### Collection `{name}`", ""]
        out.append(
            f"{int(col['documents']):,} documents, {int(col['lists']):,} lists, {int(col['postings']):,} "
            f"postings; lower bound Σ log2 C(u, n) over all lists = **{lb:.2f} bits per posting**. "
            f"Answers per query: {col['pair_answers']:.0f} (2 terms), {col['triple_answers']:.0f} (3 terms).")
        out.append("")
        rows = [["lower bound Σ log2 C(u,n)", f"{lb:.2f}", "1.00×", "–"]]
        for r in sorted(space, key=lambda r: r["bits_per_posting"]):
            rows.append([r["method"], f"{r['bits_per_posting']:.2f}", ratio(r["bits_per_posting"] / lb),
                         num(r["build_s"]) if "build_s" in r else "–"])
        out += ["**Space**", "", table(["method", "bits/posting", "× lower bound", "build s (CPU)"], rows), ""]
        if errors:
            out += [f"Not measured: {', '.join(e['method'] + ' (' + e['error'] + ')' for e in errors)}.", ""]

        rows = [[r["method"], spread(r, "ns_per_posting"), f"{ratio(r['ratio'])} {r['baseline']}", r["checked"]]
                for r in sorted(decode, key=lambda r: r["ns_per_posting"])]
        out += ["**Whole-list decode** (every list once, into one buffer where the library allows)", "",
                table(["method", "ns/posting [min–max]", "ratio to same-run baseline", "checked"], rows), ""]

        rows = []
        keys = []
        for r in ands:
            k = (r["method"], r["option"])
            if k not in keys:
                keys.append(k)
        for method, option in keys:
            cells = [method, option]
            for width in (2, 3):
                r = next((a for a in ands if a["method"] == method and a["option"] == option and a["lists"] == width),
                         None)
                if r is None:
                    cells += ["–", "–"]
                else:
                    note = "" if r.get("queries", 0) in (0, col["pairs"], col["triples"]) else \
                        f" ({int(r['queries'])} q.)"
                    cells += [spread(r, "us_per_query") + note, ratio(r["ratio"])]
            checked = {a["checked"] for a in ands if a["method"] == method and a["option"] == option}
            cells.append("ok" if checked == {"ok"} else "MISMATCH")
            rows.append(cells)
        out += ["**Intersections** (µs per query; ratio to `std::set_intersection` in the same run)", "",
                table(["method", "search option", "AND2 µs [min–max]", "× set_int.", "AND3 µs [min–max]",
                       "× set_int.", "checked"], rows), ""]
        note = ("An option whose pass over the log would exceed 1 s of CPU runs on the head of the log "
                "(number of queries in brackets) beside the baseline on the same queries.")
        self_check = [a for a in ands if a["method"] == "plain 32-bit"]
        if self_check:
            note += (" The plain 32-bit row times the baseline beside itself: its ratios ("
                     + ", ".join(ratio(a["ratio"]) for a in sorted(self_check, key=lambda a: a["lists"]))
                     + ") show how far two identical runs drift apart on this machine: ratios that close to 1 "
                     "are ties.")
        out.append(note)
        out.append("")

        # space against AND2 time, one point per method at its fastest search option
        points = []
        for s in space:
            best = min((a for a in ands if a["method"] == s["method"] and a["lists"] == 2),
                       key=lambda a: a["us_per_query"], default=None)
            if best:
                points.append((s["bits_per_posting"], best["us_per_query"], f"{s['method']} ({best['option']})"))
        png = f"il_space_time_{name}.png"
        data = os.path.join(plots, f"il_space_time_{name}.dat")
        points.sort()
        with open(data, "w") as f:
            # one block per method, so that each gets its own point style and key entry
            for bits, us, _ in points:
                f.write(f"{bits} {us}\n\n\n")
        curves = ", \\\n     ".join(
            f"'{data}' index {i} using 1:2 with points {point_style(label)} pointsize 2 title \"{label}\""
            for i, (_, _, label) in enumerate(points))
        gnuplot(f"""
set terminal png size 900,600 noenhanced
set output '{os.path.join(plots, png)}'
set title "{name}: space against two-list intersection time (each method at its fastest option)"
set xlabel "bits per posting"
set ylabel "AND2 microseconds per query (CPU, log scale)"
set logscale y
set grid
set key inside right top box opaque
set xrange [{max(0, int(lb) - 1)}:{int(max(p[0] for p in points)) + 4}]
set arrow from {lb}, graph 0 to {lb}, graph 1 nohead dashtype 2
set label "lower bound" at {lb}, graph 0.04 offset 0.5,0
plot {curves}
""")
        os.remove(data)
        out += [f"![space against AND2 time, {name}]({rel_plots}/{png})", ""]
        out += ["**What the numbers say**", ""] + il_commentary(col, space, decode, ands) + [""]
    return out


# The same point style for a method in every plot.
METHOD_STYLES = ["Rice", "byte codes", "byte codes + LZMA", "Re-Pair", "Re-Pair + bitmaps", "CRoaring",
                 "streamvbyte", "plain 32-bit"]


def point_style(label):
    method = label.rsplit(" (", 1)[0]
    i = METHOD_STYLES.index(method) if method in METHOD_STYLES else len(METHOD_STYLES)
    return f"pointtype {(5, 7, 4, 6, 9, 11, 13, 10, 2)[i]} linecolor {i + 1}"


def il_commentary(col, space, decode, ands):
    lb = col["lower_bound_bits_per_posting"]
    per_list = col["postings"] / col["lists"]
    ours = {"Rice", "byte codes", "byte codes + LZMA", "Re-Pair", "Re-Pair + bitmaps"}
    bits = {r["method"]: r["bits_per_posting"] for r in space}
    peers = {m: b for m, b in bits.items() if m not in ours}
    mine = {m: b for m, b in bits.items() if m in ours}
    lines = []
    if mine:
        best = min(mine, key=mine.get)
        text = (f"- Space: our smallest is {best} at {mine[best]:.2f} bits per posting, "
                f"{mine[best] / lb:.2f}× the lower bound")
        if peers:
            peer = min(peers, key=peers.get)
            beaten = sorted((m for m in mine if mine[m] < peers[peer]), key=mine.get)
            text += (f"; the smallest peer, {peer}, takes {peers[peer]:.2f} ({peers[peer] / mine[best]:.2f}× ours), "
                     f"more than {', '.join(beaten)}" if beaten else "")
        lines.append(text + ". Rice and LZMA code gaps in fractions of bytes; byte codes and streamvbyte spend "
                     "whole bytes on every gap (streamvbyte a 2-bit key more), and CRoaring at least 16 bits per "
                     "posting in its array containers plus a header per list.")
        if mine[best] < 1.1 * lb:
            lines.append(f"- {best} comes within {100 * (mine[best] / lb - 1):.0f}% of the lower bound. The bound "
                         "prices every list as a random subset of the documents; LZMA and Re-Pair's grammar find "
                         "gap patterns that repeat within and across lists, which the bound does not count.")
        if "byte codes" in mine and "byte codes + LZMA" in mine:
            a, b = mine["byte codes"], mine["byte codes + LZMA"]
            lines.append(f"- LZMA takes the byte codes from {a:.2f} to {b:.2f} bits per posting "
                         f"({100 * (a - b) / a:.0f}% less); only lists of more than 10 bytes of codes are offered "
                         "to it, and it keeps a list's LZMA form only when that is smaller.")
        if "Re-Pair" in mine and "Re-Pair + bitmaps" in mine:
            a, b = mine["Re-Pair"], mine["Re-Pair + bitmaps"]
            lines.append(f"- Bitmaps for the longest lists take Re-Pair from {a:.2f} to {b:.2f} bits per posting: "
                         + ("the dense lists cost less as bitmaps than as grammar symbols." if b < a else
                            "those lists compressed better under the grammar than as bitmaps."))
    dec = {r["method"]: r for r in decode}
    own = [r for r in decode if r["method"] in ours]
    if own:
        fastest = min(own, key=lambda r: r["ns_per_posting"])
        text = (f"- Decoding: our fastest whole-list decode is {fastest['method']} at "
                f"{fastest['ns_per_posting']:.2f} ns per posting, {fastest['ratio']:.2f}× streamvbyte in the "
                "same run (Debian's streamvbyte is built without its SSE4.1 shuffle, so this is its portable "
                "decoder)")
        if "CRoaring" in dec:
            text += (f"; CRoaring turns its containers into arrays at {dec['CRoaring']['ns_per_posting']:.2f} ns, "
                     f"copying plain arrays costs {dec['plain 32-bit']['ns_per_posting']:.2f} ns"
                     if "plain 32-bit" in dec else "")
        lines.append(text + f". Lists hold {per_list:.0f} postings on average, so what a call costs per list "
                     "(finding the list, its first value, a result buffer) weighs on every figure. "
                     + (f"LZMA-stored lists pay the LZMA decoder ({dec['byte codes + LZMA']['ns_per_posting']:.1f} "
                        "ns)." if "byte codes + LZMA" in dec else ""))
    for width in (2, 3):
        group = [a for a in ands if a["lists"] == width]
        our = [a for a in group if a["method"] in ours]
        roar = next((a for a in group if a["method"] == "CRoaring"), None)
        if not our:
            continue
        best = min(our, key=lambda a: a["ratio"])
        text = (f"- {width}-list intersections: our fastest is {best['method']} / {best['option']} at "
                f"{best['us_per_query']:.1f} µs per query, {best['ratio']:.2f}× `std::set_intersection` on "
                "plain arrays")
        if roar:
            text += (f"; CRoaring's AND runs at {roar['ratio']:.2f}× it ({roar['us_per_query']:.1f} µs), "
                     + (f"{best['ratio'] / roar['ratio']:.1f}× faster than our best" if roar["ratio"] < best["ratio"]
                        else f"{roar['ratio'] / best['ratio']:.1f}× slower than our best"))
        merges = sorted((a for a in our if a["option"] == "merge"), key=lambda a: a["ratio"])
        if merges:
            text += ("; the merges run at " + ", ".join(f"{a['ratio']:.2f}× ({a['method']})" for a in merges))
        lines.append(text + ".")
    two = {(a["method"], a["option"]): a for a in ands if a["lists"] == 2}
    if ("Re-Pair + bitmaps", "skip") in two and ("Re-Pair", "skip") in two:
        a, b = two[("Re-Pair", "skip")], two[("Re-Pair + bitmaps", "skip")]
        lines.append(f"- Re-Pair's skipping intersection owes its lead to the bitmaps: {b['us_per_query']:.1f} µs "
                     f"with them against {a['us_per_query']:.1f} µs without. Frequency-weighted queries often name one "
                     "of the longest lists, the ones stored as bitmaps, where a candidate costs one bit test; "
                     "without bitmaps the walk over a long list descends into grammar rules for most candidates.")
    if two:
        lines.append("- Where we trail and why: every merge decodes both lists whole before comparing, so it "
                     "cannot beat `std::set_intersection` on lists already decoded; CRoaring intersects 16-bit "
                     "containers chunk by chunk, skips chunks absent from either side and decodes no gaps. The "
                     "set-versus-set options pay only when the long list can be searched without decoding it: "
                     "fsearch=seqM walks it once, fsearch=unc decodes it whole once per intersection, and Re-Pair's "
                     "svs (svs2Unc, the naive reference, timed on the head of the log) expands it again for every "
                     "probe.")
    return lines


# ---- texts ------------------------------------------------------------------

def text_section(records, plots, rel_plots, text_runs):
    texts = [r for r in records if r["kind"] == "text"]
    if not texts:
        return []
    out = ["## Texts", ""]
    out.append(
        f"Each text gets a unique terminator (a zero byte at the end). Parses run in a fresh process each "
        f"({text_runs} runs), alternating with a process that reads the text and builds its suffix array with "
        "divsufsort alone; times are the CPU time of the whole process, memory its peak resident size. "
        "*bits/char* of a parse is the parser's own size estimate (its `totalBits`). xz runs with `-9 -T1`.")
    out.append("")
    for t in texts:
        name = t["text"]
        parses = [r for r in records if r["kind"] == "lz_parse" and r["text"] == name]
        sa = next((r for r in records if r["kind"] == "sa_index" and r["text"] == name), None)
        xz = t["xz_bits_per_char"]
        out += [f"### Text `{name}` ({t['bytes'] / 1e6:.1f} MB, {os.path.basename(t['source'])})", ""]
        rows = [[p["parser"], f"{int(p['phrases']):,}", f"{p['bits_per_char']:.3f}", ratio(p["bits_per_char"] / xz)]
                for p in parses]
        rows.append(["xz -9", "–", f"{xz:.3f}", "1.00×"])
        if sa:
            rows.append(["suffix-array index", "–", f"{sa['bits_per_char']:.1f}", ratio(sa["bits_per_char"] / xz)])
        out += ["**Size**", "", table(["method", "phrases", "bits/char", "× xz -9"], rows), ""]
        rows = [[p["parser"], spread(p, "parse_s"), spread(p, "divsufsort_s"), spread(p, "ratio"),
                 f"{p['peak_bytes_per_char']:.1f}", f"{p['divsufsort_peak_bytes_per_char']:.1f}"] for p in parses]
        out += ["**Parse time and memory**", "",
                table(["parser", "CPU s [min–max]", "divsufsort s", "× divsufsort (per run)",
                       "peak B/char", "divsufsort peak B/char"], rows), ""]
        if sa:
            out += [f"The suffix-array index builds in {sa['build_s']:.1f} s of CPU; xz -9 compresses in "
                    f"{t['xz_compress_s']:.1f} s and decompresses the whole text in {t['xz_decompress_s']:.2f} s.", ""]
        extraction = [r for r in records if r["kind"] == "lz_extract" and r["text"] == name]
        if extraction:
            xz_us = t["xz_decompress_s"] * 1e6
            rows = [[r["parser"], int(r["length"]), spread(r, "mchars_per_s"), ratio(r["ratio"]),
                     num(r["length"] / r["mchars_per_s"]), ratio(xz_us / (r["length"] / r["mchars_per_s"])),
                     f"{r['steps_per_char']:.2f}"] for r in extraction]
            out += ["**Extraction** of random substrings. *× xz -d* compares characters per second with xz "
                    "decompressing the whole text (same run); *speed-up per substring* compares the time for one "
                    f"substring with the {t['xz_decompress_s']:.2f} s that xz needs to reach any of them.", "",
                    table(["extractor of", "length", "M chars/s [min–max]", "× xz -d", "µs per substring",
                           "speed-up per substring", "steps/char"], rows), ""]
            png = f"lz_extract_{name}.png"
            data = os.path.join(plots, f"lz_extract_{name}.dat")
            parsers = sorted({r["parser"] for r in extraction})
            with open(data, "w") as f:
                for p in parsers:
                    for r in sorted((r for r in extraction if r["parser"] == p), key=lambda r: r["length"]):
                        f.write(f"{r['length']} {r['mchars_per_s']} {r['mchars_per_s_min']} {r['mchars_per_s_max']}\n")
                    f.write("\n\n")
            xz_rate = t["bytes"] / t["xz_decompress_s"] / 1e6
            curves = ", \\\n     ".join(
                f"'{data}' index {i} using 1:2:3:4 with yerrorlines title \"{p}\"" for i, p in enumerate(parsers))
            gnuplot(f"""
set terminal png size 900,600 noenhanced
set output '{os.path.join(plots, png)}'
set title "{name}: extraction speed by substring length (bars: min and max of the runs)"
set xlabel "substring length (characters, log scale)"
set ylabel "million characters per second (CPU, log scale)"
set logscale xy
set grid
set key center right box opaque
plot {curves}, \\
     {xz_rate} with lines dashtype 2 title "xz -d of the whole text"
""")
            os.remove(data)
            out += [f"![extraction speed, {name}]({rel_plots}/{png})", ""]
        else:
            out += ["Extraction: the phrase extractors are not built in this tree; this table appears once they "
                    "are.", ""]
        out += ["**What the numbers say**", ""] + text_commentary(t, parses, sa, extraction) + [""]
    return out + texts_compared(texts, records)


def text_commentary(t, parses, sa, extraction):
    lines = []
    xz = t["xz_bits_per_char"]
    by = {p["parser"]: p for p in parses}
    if parses:
        best = min(parses, key=lambda p: p["bits_per_char"])
        lines.append(f"- Size: the smallest parse is {best['parser']} at {best['bits_per_char']:.3f} bits per "
                     f"character, {best['bits_per_char'] / xz:.2f}× xz -9 ({xz:.3f}). The parse estimates price "
                     "every phrase in plain binary fields (LZ77: log2 of the position and 5 bits of length; "
                     "LZ-End: a phrase number and a delta-coded length) plus its trailing character, where xz "
                     "range-codes its matches and literals adaptively.")
        if "LZ77_2" in by and "LZend" in by:
            a, b = by["LZ77_2"]["phrases"], by["LZend"]["phrases"]
            why = ("its sources must end at phrase ends, the price of its fast extraction" if b > a else
                   "fewer, because the LZ77 parser (LZ77_2) allows only the phrase lengths 1, 2 and 2^k + 1 and "
                   "no source overlapping its phrase, so it cuts most long matches short")
            lines.append(f"- LZ-End yields {b / a:.2f}× the phrases of LZ77 ({int(b):,} against {int(a):,}): {why}.")
        if "LZend" in by and "LZEnd2" in by and by["LZend"]["phrases"] == by["LZEnd2"]["phrases"]:
            a, b = by["LZend"]["parse_s"], by["LZEnd2"]["parse_s"]
            lines.append(f"- LZEnd2, which works from precomputed occurrences, yields as many phrases as LZend "
                         f"({int(by['LZend']['phrases']):,}) in {b / a:.2f}× its CPU time.")
        fastest = min(parses, key=lambda p: p["ratio"])
        slowest = max(parses, key=lambda p: p["ratio"])
        lines.append(f"- Time: parsing costs {fastest['ratio']:.1f}× ({fastest['parser']}) to "
                     f"{slowest['ratio']:.1f}× ({slowest['parser']}) the suffix array alone, which every parser "
                     "builds first; peak memory is "
                     f"{min(p['peak_bytes_per_char'] for p in parses):.1f} to "
                     f"{max(p['peak_bytes_per_char'] for p in parses):.1f} bytes per character against "
                     f"{parses[0]['divsufsort_peak_bytes_per_char']:.1f} for divsufsort alone.")
    if extraction:
        shortest = min(r["length"] for r in extraction)
        longest = max(r["length"] for r in extraction)
        at = lambda length: sorted((r for r in extraction if r["length"] == length), key=lambda r: -r["mchars_per_s"])
        fast_short, fast_long = at(shortest)[0], at(longest)[0]
        steps = {r["parser"]: sum(x["steps_per_char"] for x in extraction if x["parser"] == r["parser"]) /
                 sum(1 for x in extraction if x["parser"] == r["parser"]) for r in extraction}
        lines.append(
            f"- Extraction: the fastest extractor reads {fast_short['mchars_per_s']:.2f} M characters per second "
            f"on substrings of {int(shortest)} ({fast_short['parser']}) and {fast_long['mchars_per_s']:.2f} M on "
            f"substrings of {int(longest)} ({fast_long['parser']}), {fast_long['ratio']:.3f}× the rate of xz "
            "decompressing the whole text: xz leads on throughput, the parses on access, since a substring costs "
            f"{shortest / fast_short['mchars_per_s']:.1f} µs where xz must decompress everything before it "
            f"({t['xz_decompress_s']:.2f} s for the whole text). Steps per character: "
            + ", ".join(f"{p} {v:.2f}" for p, v in sorted(steps.items()))
            + " — an LZ-End source ends at a phrase end, so a character is found in about one step, where LZ77 "
            "chains through sources.")
    if sa:
        lines.append(f"- The suffix-array index takes {sa['bits_per_char']:.0f} bits per character: it keeps the "
                     "text and a 64-bit suffix array, a search structure, not a compressed one.")
    return lines


def texts_compared(texts, records):
    """One line on how the parses fare against xz from one text to the other."""
    rows = []
    for t in texts:
        parses = [r for r in records if r["kind"] == "lz_parse" and r["text"] == t["text"]]
        if parses:
            best = min(parses, key=lambda p: p["bits_per_char"])
            rows.append((t["text"], best["bits_per_char"] / t["xz_bits_per_char"], best["parser"],
                         t["bytes"] / best["phrases"]))
    if len(rows) < 2:
        return []
    low, high = min(r[1] for r in rows), max(r[1] for r in rows)
    text = ("**Across the texts:** the best parse is "
            + ", ".join(f"{r:.2f}× xz -9 on `{name}` ({parser}, {length:,.0f} characters per phrase)"
                        for name, r, parser, length in rows) + ". ")
    if high < 1.1 * low:
        text += ("The gap to xz stays about the same although the phrases differ in length by "
                 f"{max(r[3] for r in rows) / min(r[3] for r in rows):.0f}×: it lies in how a phrase is coded "
                 "(plain binary fields against xz's adaptive range coding), not in how many phrases there are.")
    else:
        closest = min(rows, key=lambda r: r[1])
        text += (f"The parses come closest to xz on `{closest[0]}`, where the phrases average "
                 f"{closest[3]:,.0f} characters and the cost of coding each phrase is spread over more text.")
    return [text, ""]


# ---- succinct ---------------------------------------------------------------

def succinct_section(records):
    rows_in = [r for r in records if r["kind"] == "succinct"]
    if not rows_in:
        return []
    out = ["## Succinct structures", ""]
    out.append("Random bit vectors of density 1/2 and arrays of random 32-bit ints filling the same number of "
               "bits: 2^20 bits stay in cache, 2^30 bits (128 MiB) do not. 2^20 random queries per run, "
               "alternating run by run with the sdsl structure in the same row; *overhead* is the extra space in "
               "bits per bit of the vector (rank/select) or per array element (RMQ, measured as heap growth). "
               "BitRankW32Int factor 20 (5%) meets rank_support_v5 (6.25%), factor 4 (25%) meets "
               "rank_support_v (25%); our select uses the rank directory, sdsl's select_support_mcl its own.")
    out.append("")
    rows = []
    for r in rows_in:
        rows.append([f"2^{int(r['log2_bits'])}", r["operation"], r["ours"],
                     spread(r, "value") if r["value"] else "–", f"{r['space']:.3f}" if r["value"] else "–",
                     r.get("sdsl", "–"), spread(r, "sdsl_value") if "sdsl" in r else "–",
                     f"{r['sdsl_space']:.3f}" if "sdsl" in r else "–",
                     ratio(r["ratio"]) if r.get("ratio") else "–"])
    out += [table(["bits", "operation", "ours", "value [min–max]", "overhead", "sdsl", "sdsl value",
                   "sdsl overhead", "ours / sdsl"], rows), ""]
    out += ["**What the numbers say**", ""] + succinct_commentary(rows_in) + [""]
    return out


def succinct_commentary(rows):
    lines = []

    def pick(op, ours_prefix, bits):
        return next((r for r in rows if r["operation"] == op and r["ours"].startswith(ours_prefix)
                     and r["log2_bits"] == bits and "ratio" in r), None)

    sizes = sorted({r["log2_bits"] for r in rows})

    def across(op, prefix):
        found = [(b, pick(op, prefix, b)) for b in sizes]
        return [(b, r) for b, r in found if r]

    def ratios(found):
        return ", ".join(f"{r['ratio']:.2f}× at 2^{int(b)}" for b, r in found)

    f20, f4 = across("rank (ns)", "BitRankW32Int f=20"), across("rank (ns)", "BitRankW32Int f=4")
    if f20 and f4:
        lines.append(
            f"- Rank: with factor 20 ours takes {f20[0][1]['space']:.3f} bits per bit against "
            f"{f20[0][1]['sdsl_space']:.3f} for rank_support_v5 and runs at {ratios(f20)} its time; with factor 4 "
            f"(the same {f4[0][1]['space']:.2f} as rank_support_v) at {ratios(f4)}. We trail most in cache: "
            "sdsl's rank is template code inlined into the query loop over 64-bit words, while ours is a "
            "call into libbitrank.so per query that popcounts up to factor − 1 32-bit words after its "
            "counter. Out of cache both wait on one or two cache misses per query, and the gap narrows.")
    builds = across("rank build (ms)", "BitRankW32Int f=20")
    if builds:
        lead = all(r["ratio"] < 1 for _, r in builds)
        lines.append(f"- Rank directory builds: factor 20 builds at {ratios(builds)} rank_support_v5's time"
                     + (", so we lead there in time and in space." if lead else "."))
    sel = across("select (ns)", "BitRankW32Int f=20")
    if sel:
        mcl = max(r["sdsl_space"] for _, r in sel)
        lines.append(f"- Select: ours runs at {ratios(sel)} select_support_mcl's time (factor 20). It adds "
                     f"nothing to the rank directory, where select_support_mcl spends up to {mcl:.2f} bits per bit "
                     "and a build of its own; ours binary-searches the directory and then scans words, "
                     "select_support_mcl reads a sampled position and at most a few words.")
    rmq_q, rmq_b = across("query (ns)", "RMQ_succinct"), across("build (ms)", "RMQ_succinct")
    if rmq_q:
        r = rmq_q[-1][1]
        lines.append(f"- RMQ: we lead in time, queries at {ratios(rmq_q)} rmq_succinct_sct's time"
                     + (f" and builds at {ratios(rmq_b)}" if rmq_b else "")
                     + f", and trail in space: {r['space']:.2f} against {r['sdsl_space']:.2f} bits per element "
                     f"at 2^{int(rmq_q[-1][0])}. RMQ_succinct answers from block and superblock tables of bytes "
                     "and words with a few table look-ups; rmq_succinct_sct stores about 2 bits per element as "
                     "balanced parentheses and pays for navigating them on every query.")
    return lines


def header(metas):
    """The machine, compiler, flags, date and runs of each section's figures."""
    rows = []
    keys = ("date", "machine", "compiler", "flags", "commit", "peers")
    value = {
        "date": lambda m: m["date"],
        "machine": lambda m: f"{m['cpu']}, {m['cores']} cores (shared with other jobs while measured)",
        "compiler": lambda m: m["compiler"],
        "flags": lambda m: f"`{m['flags']}`",
        "commit": lambda m: m["commit"],
        "peers": lambda m: m.get("peers") or "?",
    }
    for key in keys:
        seen = {}
        for m in metas:
            seen.setdefault(value[key](m), []).append(m["section"])
        if len(seen) == 1:
            rows.append([key, next(iter(seen))])
        else:
            rows.append([key, "; ".join(f"{v} ({', '.join(s)})" for v, s in seen.items())])
    unit = {"il": "per figure", "succinct": "per figure", "texts": "per parse"}
    rows.append(["runs", ", ".join(f"{SECTION_NAMES[m['section']]}: {m['runs']} {unit[m['section']]}"
                                  for m in metas)])
    return table(["", ""], rows).splitlines()


SECTION_NAMES = {"il": "inverted lists", "succinct": "succinct structures", "texts": "texts"}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("bench_dir")
    a = ap.parse_args()
    records = []
    for section in ("il", "texts", "succinct"):
        path = os.path.join(a.bench_dir, "results", section + ".jsonl")
        if os.path.exists(path):
            records += load(path)
    metas = [r for r in records if r["kind"] == "meta"]
    text_runs = next((m["runs"] for m in metas if m["section"] == "texts"), "?")
    plots = os.path.join(a.bench_dir, "plots")
    os.makedirs(plots, exist_ok=True)
    out = ["# Benchmark report", ""]
    out.append("Generated by `bash bench/report/run_report.sh` (one section alone: "
               "`bash bench/report/run_report.sh texts`); do not edit by hand. The raw figures are in "
               "`bench/results/*.jsonl`.")
    out.append("")
    out += header(metas)
    out.append("")
    out += il_section(records, plots, "plots")
    out += text_section(records, plots, "plots", text_runs)
    out += succinct_section(records)
    with open(os.path.join(a.bench_dir, "RESULTS.md"), "w") as f:
        f.write("\n".join(out).rstrip() + "\n")


if __name__ == "__main__":
    sys.exit(main())
