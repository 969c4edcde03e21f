"""Summarises `perf report -g folded` output: the share of samples under each direct callee of the method
whose symbol contains argv[1] (or of the JSON-RPC dispatcher), the rest by leaf function."""
import collections
import re
import sys

method = sys.argv[1] if len(sys.argv) > 1 and sys.argv[1] else None
totals = collections.Counter()
samples = 0
for line in sys.stdin:
    m = re.match(r"^\s*(\d+)\s+(.*)$", line)
    if not m:
        continue
    count, frames = int(m.group(1)), [f.replace("(anonymous namespace)", "{anon}").split("(")[0] for f in m.group(2).split(";")]
    samples += count
    frames = [f.strip() for f in frames if f.strip() and "inlined" not in f]
    key = None
    for anchor in ([method] if method else []) + ["Dispatcher::handle"]:
        hits = [i for i, f in enumerate(frames) if anchor in f]
        if hits:
            below = frames[hits[-1] + 1: hits[-1] + 3] if anchor == method else frames[hits[0] + 1: hits[0] + 3]
            key = anchor + " > " + (" > ".join(below) if below else "(self)")
            break
    totals[key or "elsewhere: " + (frames[-1] if frames else "?")] += count
print(f"{samples} samples")
for key, count in totals.most_common(25):
    print(f"{100.0 * count / samples:5.1f}%  {key[:170]}")
