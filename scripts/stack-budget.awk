# Reads the call graph files that gcc writes with -fcallgraph-info=su and
# checks the stack of the plug-in's own functions: every frame, and the
# deepest chain of own functions from each exported one, must stay within
# the budget. Calls into the C library and the platform are not followed.
#
# Variables: budget (bytes), exported (the exported names, space-separated).
# Prints the figures; exits 1 when anything is over budget or cannot be
# bounded (a dynamic frame, an indirect call, recursion, an exported
# function missing from the graph).

function quoted(line, name,    rest) {
    if (!match(line, name ": \"[^\"]*\""))
        return ""
    rest = substr(line, RSTART + length(name) + 3, RLENGTH - length(name) - 4)
    return rest
}

# A function local to one file carries the file in its title: show its base
# name after the function's.
function shown(title,    parts, n) {
    if (index(title, ":") == 0)
        return title
    n = split(title, parts, ":")
    sub(/.*\//, "", parts[1])
    return parts[n] " [" parts[1] "]"
}

function fail(message) {
    failures[++failure_count] = message
}

function deepest(f,    i, c, d, best, best_callee) {
    if (state[f] == "done")
        return depth[f]
    if (state[f] == "open") {
        fail("recursion through " shown(f))
        return 0
    }
    state[f] = "open"
    best = 0
    best_callee = ""
    for (i = 1; i <= callee_count[f]; i++) {
        c = callee[f, i]
        if (c == "__indirect_call")
            fail("indirect call in " shown(f) ": its chain cannot be followed")
        if (!(c in frame))
            continue
        d = deepest(c)
        if (d > best) {
            best = d
            best_callee = c
        }
    }
    depth[f] = frame[f] + best
    next_on_chain[f] = best_callee
    state[f] = "done"
    return depth[f]
}

function chain(f,    text) {
    text = shown(f) " (" frame[f] ")"
    while (next_on_chain[f] != "") {
        f = next_on_chain[f]
        text = text " -> " shown(f) " (" frame[f] ")"
    }
    return text
}

/^node: / {
    title = quoted($0, "title")
    label = quoted($0, "label")
    if (!match(label, /[0-9]+ bytes \([a-z,]+\)/))
        next # declared here, defined elsewhere
    split(substr(label, RSTART, RLENGTH), usage, " ")
    bytes = usage[1] + 0
    kind = usage[3]
    gsub(/[()]/, "", kind)
    # An inline function emitted by several files: keep its largest frame.
    if (!(title in frame) || bytes > frame[title])
        frame[title] = bytes
    if (kind == "dynamic")
        fail(shown(title) ": frame of unbounded size")
}

/^edge: / {
    source = quoted($0, "sourcename")
    target = quoted($0, "targetname")
    if ((source, target) in seen)
        next
    seen[source, target] = 1
    callee[source, ++callee_count[source]] = target
}

END {
    printf "Stack frames of the plug-in's own functions (bytes; budget %d):\n", budget
    sorter = "sort -k1,1nr -k2"
    for (f in frame) {
        printf "%8d  %s\n", frame[f], shown(f) | sorter
        if (frame[f] > budget)
            fail(shown(f) ": frame of " frame[f] " bytes")
    }
    close(sorter)

    printf "\nDeepest chain of own functions from each exported one (bytes):\n"
    n = split(exported, roots, " ")
    worst = 0
    for (i = 1; i <= n; i++) {
        r = roots[i]
        if (!(r in frame)) {
            fail("exported function " r " is not in the call graph")
            continue
        }
        d = deepest(r)
        printf "%8d  %s\n", d, chain(r)
        if (d > budget)
            fail(r ": chain of " d " bytes")
        if (d > worst)
            worst = d
    }
    printf "\nDeepest chain: %d bytes of %d\n", worst, budget

    if (failure_count == 0)
        exit 0
    printf "\nOver the stack budget:\n"
    for (i = 1; i <= failure_count; i++)
        printf "  %s\n", failures[i]
    exit 1
}
