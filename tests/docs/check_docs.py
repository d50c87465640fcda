#!/usr/bin/env python3
"""Runs what the documentation shows, against a built tree, or checks the manual pages.

Usage: check_docs.py --check blocks|pages --source SOURCE-DIR --build BUILD-DIR --version VERSION
                     [--cmake CMAKE]

Either check first installs the build into a temporary prefix (CMAKE --install).

blocks  Runs every code block of README.md, bench/README.md, CONTRIBUTING.md,
        packaging/README.md (those that exist) and of the pages in doc/, each as its marker
        says, and compares output where the block shows it; and checks that every limit the
        documents state equals the headers' constant (stated_limits.py says which documents
        and how).
pages   Checks the installed manual pages: "man 3 NAME" finds a page for every function that
        INCLUDE/*.h marks LEXOMAT_API (api_declarations.py reads them), whose synopsis and
        description show the function's declaration as the header has it; every page is
        lint-clean (mandoc -Tlint, groff -ww -z -man -Tutf8 as a UTF-8 terminal shows it: not
        one message; a link page, one line ".so man3/PAGE.3", is checked by resolving it, as
        mandoc warns of every .so); every page's .TH line names "lexomat VERSION", the
        project's version, as the newest entry of the installed release notes
        share/doc/lexomat/NEWS.md does; and a compressed page was made by gzip -9n (no name, no time stamp). This is the one place where the pages are
        linted.

When a tool that the check needs is not installed, it prints "NAME: skipped, ..." with the
tools missing and their Debian packages, and exits with 0 (the test's SKIP_REGULAR_EXPRESSION).

Marking a block
---------------
In Markdown, the last non-blank line before a fenced block is its marker:

    <!-- doc-test: MODE OPTION... -->

In a manual page the marker is a comment line, ".\\" doc-test: MODE OPTION...", anywhere
between the previous .EE and the block's .EX. Every block of a Markdown file and every .EX
block of a page must carry a marker: an unmarked block fails the test.

Modes:
  run          the block is a shell script (bash, -e -o pipefail), run from a scratch folder.
  transcript   lines starting with "$ " are commands; the lines below one, up to the next
               command, are its standard output, compared byte for byte. A command goes on
               over further lines while its quotes are open or a line ends in a backslash.
               Each command must exit with 0; show an exit status with '; echo "exit $?"'.
  python       the block is a Python program, run by python3.
  c            the block is a whole C program: compiled as C99 with -Wall -Wextra -Wpedantic
               -Werror and the pkg-config flags of the installed lexomat, then run.
  c-fragment   the same, for a fragment: its #include lines stay on top and the rest
               becomes the body of main, followed by "return 0;".
  cmake        the block is part of a CMakeLists.txt: a project around it adds an executable
               for the target that the block links (from TARGET.c of the scratch folder, or
               an empty main), configured and built against the installed lexomat.
  output       the standard output of the runnable block just before it, byte for byte.
  declaration  a declaration copied from a header: it must stand in one of INCLUDE/*.h as
               shown (blanks and line breaks aside).
  skip REASON  not run; the reason (words after "skip") is required and printed.

Options (after the mode):
  prebuilt        drops every "cmake -S ..." and "cmake --build ..." command (split at "&&"):
                  the tree is built already and the rest runs against it.
  prefix=TEXT     TEXT in the block is replaced by the temporary install prefix (for
                  commands that install into /usr/local, say). "<prefix>" always is.
  save=FILE       the block (a c-fragment as the whole program) is also written to FILE in
                  the scratch folder, for later blocks of the same document.
  needs=A,B       skipped, with a note, unless every A is an existing path (starting with /)
                  or a command on the PATH.
  shared          the block loads liblexomat.so.1 (ctypes): when the build made a static
                  library, one is compiled from source/ into a folder on LD_LIBRARY_PATH.
  replace=OLD=>NEW expect=FILE
                  after its own run, the block runs again with OLD replaced by NEW, and its
                  output must equal FILE (paths relative to the source tree).

The scratch folder of a document is a copy of the source tree (without build folders and
.git) with "build" a link to the build folder; its blocks run in order in it, so a file one
block writes is there for the next. The environment has the installed prefix first on PATH,
and PKG_CONFIG_PATH, CMAKE_PREFIX_PATH, LD_LIBRARY_PATH and MANPATH pointing into it,
LC_ALL=C.UTF-8, and TMPDIR a folder of this run's own, so that mktemp in a block makes its
folder there. A block that runs may not name a fixed path in /tmp, which two checkouts tested
at once would share: it writes into the scratch folder or a folder from mktemp.

Exit status: 0 when everything passed or the check was skipped, 1 otherwise.
"""

import argparse
import difflib
import gzip
import os
import re
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile

import api_declarations
import stated_limits

DOCUMENTS = ["README.md", "bench/README.md", "CONTRIBUTING.md", "packaging/README.md"]
MODES = {"run", "transcript", "python", "c", "c-fragment", "cmake", "output", "declaration",
         "skip"}
BLOCK_TIMEOUT = 120
# The tools each check runs, with the Debian package of each. The blocks name what they need
# beyond these with needs=.
TOOLS = {
    "blocks": {"bash": "bash", "cc": "gcc", "c++": "g++", "cmake": "cmake",
               "pkg-config": "pkgconf"},
    "pages": {"man": "man-db", "mandoc": "mandoc", "groff": "groff-base"},
}

failures = []


def fail(where, message):
    failures.append(f"{where}: {message}")
    print(f"FAIL  {where}: {message}")


def kill_group(process):
    """Kills what is left of the process's group (POSIX) or the process itself."""
    try:
        if os.name == "posix":
            os.killpg(process.pid, signal.SIGKILL)
        else:
            process.kill()
    except OSError:
        pass  # the group has ended already


def run(argv, **kw):
    """Runs argv in a process group of its own, its output captured; at BLOCK_TIMEOUT, and when
    it ends, the whole group is killed, so that nothing it started outlives it."""
    try:
        process = subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                   stdin=subprocess.DEVNULL, start_new_session=True, **kw)
    except OSError as e:  # a program that is not there: a failure with its reason
        return subprocess.CompletedProcess(argv, 127, b"", f"{argv[0]}: {e}\n".encode())
    try:
        out, err = process.communicate(timeout=BLOCK_TIMEOUT)
    except subprocess.TimeoutExpired:
        kill_group(process)
        out, err = process.communicate()
        err += f"\n{argv[0]}: still running after {BLOCK_TIMEOUT} s, killed with its " \
               "process group\n".encode()
        return subprocess.CompletedProcess(argv, 124, out, err)
    finally:
        kill_group(process)
    return subprocess.CompletedProcess(argv, process.returncode, out, err)


# ---- blocks ---------------------------------------------------------------------------------

class Block:
    def __init__(self, where, text, marker, section=None):
        self.where = where      # "README.md:12"
        self.text = text        # the block's content, each line ending with "\n"
        self.marker = marker    # the marker's words, or None
        self.section = section  # the page's section (.SH) of a manual page block
        self.mode = None
        self.options = {}
        self.reason = ""


def parse_marker(block):
    words = block.marker.split()
    block.mode = words[0] if words else ""
    if block.mode == "skip":
        block.reason = " ".join(words[1:])
        return
    for word in words[1:]:
        key, eq, value = word.partition("=")
        block.options[key] = value if eq else True


def markdown_blocks(path, name):
    blocks, lines = [], open(path, encoding="utf-8").read().split("\n")
    i = 0
    while i < len(lines):
        fence = re.match(r"^(\s*)(```+)", lines[i])
        if not fence:
            i += 1
            continue
        start = i
        previous = next((lines[k] for k in range(i - 1, -1, -1) if lines[k].strip()), "")
        marker = re.fullmatch(r"\s*<!--\s*doc-test:(.*?)-->\s*", previous)
        body = []
        i += 1
        while i < len(lines) and not lines[i].strip().startswith(fence.group(2)):
            body.append(lines[i][len(fence.group(1)):] if lines[i].startswith(fence.group(1))
                        else lines[i])
            i += 1
        i += 1
        text = "".join(line + "\n" for line in body)
        blocks.append(Block(f"{name}:{start + 1}", text, marker.group(1) if marker else None))
    return blocks


ROFF_ESCAPES = {r"\-": "-", r"\e": "\\", r"\(aq": "'", r"\(dq": '"', r"\(en": "\u2013",
                r"\(em": "\u2014", r"\&": "", r"\(rs": "\\", r"\(ga": "`", r"\(ti": "~",
                r"\(ha": "^"}
ROFF_ESCAPE = re.compile(r"\\\[u[0-9A-F]{4,5}\]|\\\(..|\\.")


def unroff(line, where):
    def one(m):
        if m.group(0).startswith("\\[u"):
            return chr(int(m.group(0)[3:-1], 16))
        if m.group(0) not in ROFF_ESCAPES:
            fail(where, f"escape {m.group(0)} in an example that this check cannot read")
            return m.group(0)
        return ROFF_ESCAPES[m.group(0)]
    return ROFF_ESCAPE.sub(one, line)


def roff_blocks(path, name):
    blocks, marker, section, body, start = [], None, None, None, 0
    for number, line in enumerate(open(path, encoding="utf-8").read().split("\n"), 1):
        if body is not None:
            if line.startswith(".EE"):
                blocks.append(Block(f"{name}:{start}", "".join(body), marker, section))
                body, marker = None, None
            else:
                body.append(unroff(line, f"{name}:{number}") + "\n")
        elif line.startswith(".SH"):
            section, marker = line[3:].strip().strip('"'), None
        elif m := re.match(r'^\.\\"\s*doc-test:(.*)$', line):
            marker = m.group(1)
        elif line.startswith(".EX"):
            body, start = [], number
    return blocks


def document_blocks(source):
    docs = [(d, markdown_blocks(os.path.join(source, d), d)) for d in DOCUMENTS
            if os.path.exists(os.path.join(source, d))]
    for page in sorted(os.listdir(os.path.join(source, "doc"))):
        if re.fullmatch(r".+\.[1-9]", page):
            blocks = roff_blocks(os.path.join(source, "doc", page), "doc/" + page)
            docs.append(("doc/" + page, blocks))
    return docs


# ---- running a block --------------------------------------------------------------------------

class Context:
    def __init__(self, source, build, tmp, prefix, libdir, c_flags, version):
        self.source, self.build, self.tmp, self.prefix, self.libdir = \
            source, build, tmp, prefix, libdir
        self.version = version
        self.shared_dir = None
        self.env = dict(os.environ)
        tools = []
        if "-fsanitize=" in c_flags:
            # The library of a sanitizer build links only into programs built with the same
            # flags: a cc of the blocks' PATH adds them, and CMake takes them from CFLAGS.
            tools = [os.path.join(tmp, "tools")]
            os.makedirs(tools[0])
            wrapper = os.path.join(tools[0], "cc")
            with open(wrapper, "w") as f:
                f.write(f'#!/bin/sh\nexec {shutil.which("cc")} {c_flags} "$@"\n')
            os.chmod(wrapper, 0o755)
            self.env["CFLAGS"] = c_flags
        for var in ("LANG", "LANGUAGE", "MAKEFLAGS", "DESTDIR"):
            self.env.pop(var, None)
        lib = os.path.join(prefix, libdir)
        os.makedirs(os.path.join(tmp, "tmp"))
        self.env.update(
            PATH=os.pathsep.join(tools + [os.path.join(prefix, "bin"), os.environ.get("PATH", "")]),
            PKG_CONFIG_PATH=os.path.join(lib, "pkgconfig"),
            CMAKE_PREFIX_PATH=prefix,
            LD_LIBRARY_PATH=lib,
            MANPATH=os.path.join(prefix, "share", "man"),
            LC_ALL="C.UTF-8",
            TMPDIR=os.path.join(tmp, "tmp"),
            PYTHONIOENCODING="utf-8",
            PYTHONDONTWRITEBYTECODE="1")

    def scratch(self, name):
        """A fresh copy of the source tree for one document, with build -> the build folder."""
        folder = os.path.join(self.tmp, "scratch", name.replace("/", "_"))
        build = os.path.realpath(self.build)
        shutil.copytree(self.source, folder, symlinks=True, ignore=lambda d, names: [
            n for n in names if n == ".git" or n.startswith("build") or n == "__pycache__"
            or os.path.realpath(os.path.join(d, n)) in (build, self.tmp)])
        os.symlink(build, os.path.join(folder, "build"))
        return folder

    def shared_library(self):
        """A folder holding liblexomat.so.1: the installed one, or one made from source/ with
        the project's visibility, so that it exports what the real one does."""
        installed = os.path.join(self.prefix, self.libdir)
        if os.path.exists(os.path.join(installed, "liblexomat.so.1")):
            return installed
        if self.shared_dir is None:
            self.shared_dir = os.path.join(self.tmp, "shared")
            os.makedirs(self.shared_dir)
            src = os.path.join(self.source, "source")
            # Built as the project builds it: hidden symbols but for the marked interface.
            r = run(["c++", "-std=c++17", "-O1", "-shared", "-fPIC", "-fvisibility=hidden",
                     "-fvisibility-inlines-hidden",
                     "-I", os.path.join(self.source, "INCLUDE"),
                     "-Wl,-soname,liblexomat.so.1", "-o",
                     os.path.join(self.shared_dir, "liblexomat.so.1"),
                     *[os.path.join(src, f) for f in sorted(os.listdir(src))
                       if f.endswith(".cpp")]])
            if r.returncode != 0:
                raise RuntimeError("cannot build a shared library: " + r.stderr.decode())
        return self.shared_dir


# A path in /tmp written out, as opposed to one under $TMPDIR or from mktemp.
FIXED_TMP = re.compile(r"(?<![\w.$}/-])/tmp(?![\w.-])")


def drop_build_commands(text):
    out = []
    for line in text.splitlines():
        parts = [p for p in line.split("&&")
                 if not re.match(r"\s*cmake\s+(-S\s|--build\s)", p)]
        if any(p.strip() for p in parts):
            out.append("&&".join(parts).strip() + "\n")
    return "".join(out)


def program_text(block):
    text = block.text
    if block.mode in ("run", "transcript"):
        # Shell: the prefix placeholders become the temporary prefix.
        text = text.replace("<prefix>", "$LEXOMAT_DOC_PREFIX")
        if block.options.get("prefix"):
            text = text.replace(block.options["prefix"], "$LEXOMAT_DOC_PREFIX")
        if block.options.get("prebuilt"):
            text = drop_build_commands(text)
    if block.mode == "c-fragment":
        lines = text.splitlines(keepends=True)
        head = [ln for ln in lines if ln.startswith("#include")]
        body = [ln for ln in lines if not ln.startswith("#include")]
        text = ("".join(head) + "\nint main(void)\n{\n" +
                "".join("    " + ln if ln.strip() else ln for ln in body) +
                "    return 0;\n}\n")
    return text


def compile_c(ctx, cwd, path, exe):
    flags = run(["pkg-config", "--cflags", "--libs", "lexomat"], env=ctx.env)
    if flags.returncode != 0:
        return flags
    cc = shutil.which("cc", path=ctx.env["PATH"])
    return run([cc, "-std=c99", "-Wall", "-Wextra", "-Wpedantic", "-Werror", "-o", exe, path,
                *shlex.split(flags.stdout.decode())], cwd=cwd, env=ctx.env)


def block_env(ctx, block):
    env = dict(ctx.env, LEXOMAT_DOC_PREFIX=ctx.prefix)
    if block.options.get("shared"):
        env["LD_LIBRARY_PATH"] = ctx.shared_library() + os.pathsep + env["LD_LIBRARY_PATH"]
    return env


def run_program(ctx, block, cwd, text):
    """Runs the block's program text; returns the CompletedProcess of its run."""
    env = block_env(ctx, block)
    work = os.path.join(ctx.tmp, "programs")
    os.makedirs(work, exist_ok=True)
    base = os.path.join(work, re.sub(r"\W", "_", block.where))
    if block.mode == "run":
        open(base + ".sh", "w").write(text)
        return run(["bash", "-e", "-o", "pipefail", base + ".sh"], cwd=cwd, env=env)
    if block.mode == "python":
        open(base + ".py", "w").write(text)
        return run([sys.executable, base + ".py"], cwd=cwd, env=env)
    if block.mode in ("c", "c-fragment"):
        open(base + ".c", "w").write(text)
        built = compile_c(ctx, cwd, base + ".c", base)
        if built.returncode != 0:
            return built
        return run([base], cwd=cwd, env=env)
    if block.mode == "cmake":
        target = re.search(r"target_link_libraries\(\s*(\w+)", text)
        target = target.group(1) if target else "demo"
        project = base + ".cmake"
        os.makedirs(project, exist_ok=True)
        main_c = os.path.join(cwd, target + ".c")
        if not os.path.exists(main_c):
            main_c = os.path.join(project, "main.c")
            open(main_c, "w").write("int main(void) { return 0; }\n")
        open(os.path.join(project, "CMakeLists.txt"), "w").write(
            "cmake_minimum_required(VERSION 3.20)\nproject(doc_example LANGUAGES C)\n"
            f"add_executable({target} {main_c})\n" + text)
        r = run(["cmake", "-S", project, "-B", project + "/build", "-DCMAKE_BUILD_TYPE=Release"],
                env=env)
        if r.returncode == 0:
            r = run(["cmake", "--build", project + "/build"], env=env)
        if r.returncode == 0:
            r = run([os.path.join(project, "build", target)], cwd=cwd, env=env)
        return r
    raise ValueError(block.mode)


def transcript_commands(text):
    """[(command, expected stdout)] of a transcript."""
    items, lines, i = [], text.splitlines(keepends=True), 0
    while i < len(lines):
        if not lines[i].startswith("$ "):
            return None  # output before the first command
        command = lines[i][2:]
        i += 1
        while i < len(lines) and (command.rstrip("\n").endswith("\\") or open_quotes(command)):
            command += lines[i]
            i += 1
        expected = ""
        while i < len(lines) and not lines[i].startswith("$ "):
            expected += lines[i]
            i += 1
        items.append((command, expected))
    return items


def open_quotes(command):
    try:
        shlex.split(command)
        return False
    except ValueError:
        return True


def compare(where, what, expected, got):
    if expected == got:
        return True
    diff = "".join(difflib.unified_diff(expected.splitlines(True), got.splitlines(True),
                                        "shown", "got"))
    fail(where, f"{what} differs from what the documentation shows:\n{diff}")
    return False


def decode(data):
    return data.decode("utf-8", errors="backslashreplace")


def check_ran(block, r):
    if r.returncode != 0:
        fail(block.where, f"{block.mode} block exited with {r.returncode}:\n"
                          f"{decode(r.stdout)[-1500:]}{decode(r.stderr)[-1500:]}")
        return False
    return True


def missing_needs(block):
    needs = block.options.get("needs")
    if not needs or needs is True:
        return []
    return [n for n in needs.split(",")
            if not (os.path.exists(n) if n.startswith("/") else shutil.which(n))]


def run_document(ctx, name, blocks):
    cwd = None
    previous = None  # (block, CompletedProcess) of the last runnable block
    for block in blocks:
        if block.marker is None:
            fail(block.where, "block without a doc-test marker (see tests/docs/check_docs.py)")
            previous = None
            continue
        parse_marker(block)
        if block.mode not in MODES:
            fail(block.where, f"unknown doc-test mode '{block.mode}'")
            continue
        if block.mode == "skip":
            if not block.reason:
                fail(block.where, "skip without a reason")
            else:
                print(f"skip  {block.where}: {block.reason}")
            continue
        if block.mode == "declaration":
            squeeze = lambda text: " ".join(text.split())
            headers = [open(os.path.join(ctx.source, "INCLUDE", h), encoding="utf-8").read()
                       for h in sorted(os.listdir(os.path.join(ctx.source, "INCLUDE")))]
            if any(squeeze(block.text) in squeeze(h) for h in headers):
                print(f"ok    {block.where}: declaration as in INCLUDE/")
            else:
                fail(block.where, "the declaration is not in any header of INCLUDE/ as shown")
            previous = None
            continue
        if block.mode == "output":
            if previous is None:
                fail(block.where, "output block after no block that ran")
            else:
                compare(block.where, f"the output of {previous[0].where}", block.text,
                        decode(previous[1].stdout))
                print(f"ok    {block.where}: output of {previous[0].where}")
            previous = None
            continue
        missing = missing_needs(block)
        if missing:
            print(f"skip  {block.where}: not here: {', '.join(missing)}")
            previous = None
            continue
        if cwd is None:
            cwd = ctx.scratch(name)
        text = program_text(block)
        fixed = FIXED_TMP.search(text)
        if fixed:
            line = text[:fixed.start()].count("\n") + 1
            fail(block.where, f"line {line} of the block names a fixed path in /tmp, which "
                              "another checkout tested at once shares: use the scratch folder "
                              "or a folder from mktemp")
            previous = None
            continue
        if block.options.get("save"):
            open(os.path.join(cwd, block.options["save"]), "w").write(text)
        if block.mode == "transcript":
            run_transcript(ctx, block, cwd)
            previous = None
            continue
        r = run_program(ctx, block, cwd, text)
        ok = check_ran(block, r)
        previous = (block, r) if ok else None
        if ok and block.options.get("replace"):
            old, _, new = block.options["replace"].partition("=>")
            again = run_program(ctx, block, cwd, text.replace(old, new))
            want = open(os.path.join(ctx.source, block.options["expect"]), encoding="utf-8").read()
            ok = check_ran(block, again) and compare(
                block.where, f"the output with {old} replaced by {new}", want, decode(again.stdout))
        if ok:
            print(f"ok    {block.where}: {block.mode}")


def run_transcript(ctx, block, cwd):
    items = transcript_commands(program_text(block))
    if not items:
        fail(block.where, "a transcript must start with a '$ ' command line")
        return
    env = block_env(ctx, block)
    for command, expected in items:
        r = run(["bash", "-o", "pipefail", "-c", command], cwd=cwd, env=env)
        if r.returncode != 0:
            fail(block.where, f"'{command.strip()}' exited with {r.returncode}: "
                              f"{decode(r.stderr)[-800:]}")
            return
        if not compare(block.where, f"the output of '{command.strip()}'", expected,
                       decode(r.stdout)):
            return
    print(f"ok    {block.where}: transcript of {len(items)} commands")


# ---- manual pages ---------------------------------------------------------------------------

ROFF_ARGUMENT = re.compile(r'"((?:[^"]|"")*)"|(\S+)')


def roff_declarations(text, where):
    """[(line, section, declaration)] of a page: what its .B and .BI lines show that ends in ");",
    a declaration over several such lines of the synopsis joined into one."""
    found, section, pending, start = [], None, "", 0
    for number, line in enumerate(text.split("\n"), 1):
        if line.startswith(".SH"):
            section, pending = line[3:].strip().strip('"'), ""
            continue
        macro = re.match(r"^\.(B|BI)\s+(.*)$", line)
        if not macro:
            continue
        words = [q.replace('""', '"') if q or not w else w
                 for q, w in ROFF_ARGUMENT.findall(macro.group(2))]
        shown = unroff((" " if macro.group(1) == "B" else "").join(words), f"{where}:{number}")
        if shown.startswith("#include"):
            continue
        if not pending:
            start = number
        pending += shown + " "
        if section != "SYNOPSIS" or pending.rstrip().endswith(";"):
            if re.search(r"\w\s*\(.*\)\s*;\s*$", pending):
                found.append((start, section, api_declarations.squeeze(pending)))
            pending = ""
    return found


def check_declarations(page, text, names, declared):
    """Every function that the page names has its declaration, as the header has it, in the
    synopsis and at the head of its description; no other declaration is shown."""
    shown = {}
    for line, section, declaration in roff_declarations(text, page):
        name = re.search(r"(\w+)\s*\(", declaration).group(1)
        if name not in declared or name not in names:
            fail(f"{page}:{line}", f"a declaration of {name}, which the page does not name "
                                   "or no header marks LEXOMAT_API")
        elif declaration != declared[name].text:
            fail(f"{page}:{line}", f"'{declaration}' differs from {declared[name].header}: "
                                   f"'{declared[name].text}'")
        shown.setdefault(name, set()).add(section == "SYNOPSIS")
    for name in names:
        if shown.get(name) != {True, False}:
            fail(page, f"{name} lacks its declaration in the synopsis or in the description")


def page_text(path):
    data = open(path, "rb").read()
    return (gzip.decompress(data) if path.endswith(".gz") else data).decode("utf-8")


def check_pages(ctx, declarations):
    mandir = os.path.join(ctx.prefix, "share", "man")
    pages = sorted(os.path.join(d, f) for d, _, fs in os.walk(mandir) for f in fs)
    if not pages:
        fail("manual pages", f"none installed under {mandir}")
        return
    # Compressed pages: all or none, and made by gzip -n (no name, time stamp 0).
    compressed = [p for p in pages if p.endswith(".gz")]
    if compressed and len(compressed) != len(pages):
        fail("manual pages", "some are compressed and some are not")
    for p in compressed:
        head = open(p, "rb").read(10)
        if head[3] & 0x08 or head[4:8] != b"\0\0\0\0":
            fail(p, "compressed with a file name or a time stamp: not reproducible")

    # Lint every page, decompressed into a man tree of its own, from the tree's top so that a
    # link page's ".so man3/PAGE.3" is found.
    lint_root = os.path.join(ctx.tmp, "lint")
    plain = []
    for p in pages:
        rel = os.path.relpath(p, mandir)
        rel = rel[:-3] if rel.endswith(".gz") else rel
        os.makedirs(os.path.join(lint_root, os.path.dirname(rel)), exist_ok=True)
        open(os.path.join(lint_root, rel), "w", encoding="utf-8").write(page_text(p))
        plain.append(rel)
    for rel in plain:
        text = open(os.path.join(lint_root, rel), encoding="utf-8").read()
        if re.fullmatch(r"\.so \S+\n", text):
            continue  # a link page: resolved below; the page it names is linted itself
        title = re.search(r"^\.TH (.*)$", text, re.M)
        words = shlex.split(title.group(1)) if title else []
        if len(words) < 4 or words[3] != f"lexomat {ctx.version}":
            fail(rel, f".TH does not name the version lexomat {ctx.version}: "
                      f"{title.group(0) if title else 'no .TH line'}")
        for argv in (["mandoc", "-Tlint"], ["groff", "-ww", "-z", "-man", "-Tutf8"]):
            r = run([*argv, rel], cwd=lint_root)
            messages = decode(r.stdout + r.stderr).strip()
            if r.returncode != 0 or messages:
                fail(f"{argv[0]} {rel}", messages or f"exit {r.returncode}")

    news = os.path.join(ctx.prefix, "share", "doc", "lexomat", "NEWS.md")
    newest = re.search(r"^## (.*)$", open(news, encoding="utf-8").read(), re.M) \
        if os.path.exists(news) else None
    if not newest or newest.group(1).strip() != ctx.version:
        fail("NEWS.md", f"not installed, or its newest entry is not {ctx.version}")

    # Every function has a section 3 page of its name, which is a page or a link to one that
    # names the function.
    functions = [d.name for d in declarations]
    declared = {d.name: d for d in declarations}
    named = {}  # page -> the functions its NAME section names
    for name in functions:
        rel = f"man3/{name}.3"
        if rel not in plain:
            fail(f"man 3 {name}", "no page installed")
            continue
        text = open(os.path.join(lint_root, rel), encoding="utf-8").read()
        link = re.fullmatch(r"\.so (man3/\S+)\n", text)
        if link:
            if link.group(1) not in plain:
                fail(f"man 3 {name}", f"links to {link.group(1)}, which is not installed")
                continue
            text = open(os.path.join(lint_root, link.group(1)), encoding="utf-8").read()
        name_section = re.search(r"^\.SH NAME\n(.*?)^\.SH", text, re.S | re.M)
        if not name_section or name not in re.split(r"[\s,]+", name_section.group(1)):
            fail(f"man 3 {name}", "its page does not name it in NAME")
        page = link.group(1) if link else rel
        named.setdefault(page, (text, []))[1].append(name)
    for page, (text, names) in sorted(named.items()):
        check_declarations(page, text, names, declared)
    extra = sorted({re.sub(r"^man3/|\.3$", "", r) for r in plain if r.startswith("man3/")} -
                   set(functions) - {"lexomat"})
    if extra:
        fail("man3", f"pages for no function of the headers: {extra}")

    # man(1) itself, as a user runs it.
    for section, name in [("1", "lexomat"), ("1", "lexomat-all"), ("3", "lexomat")] + [
            ("3", n) for n in functions]:
        where = f"man {section} {name}"
        r = run(["man", "-w", section, name], env=ctx.env)
        found = decode(r.stdout).strip()
        if r.returncode != 0 or not found.startswith(mandir):
            fail(where, f"man -w gives '{found}' {decode(r.stderr).strip()}")
            continue
        r = run(["man", "-P", "cat", section, name], env=dict(ctx.env, MANWIDTH="80"))
        shown = decode(r.stdout)
        if r.returncode != 0 or name not in shown:
            fail(where, f"man shows no page ({r.returncode}): {decode(r.stderr)[:300]}")
    print(f"ok    man: lexomat(1), lexomat-all(1), lexomat(3) and {len(functions)} functions with their "
          f"declarations, {len(pages)} pages lint-clean")


# ---- main -----------------------------------------------------------------------------------

def missing_tools(check):
    return [f"{tool} (Debian package {package})" for tool, package in TOOLS[check].items()
            if not shutil.which(tool)]


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--check", required=True, choices=sorted(TOOLS))
    ap.add_argument("--source", required=True)
    ap.add_argument("--build", required=True)
    ap.add_argument("--cmake", default="cmake", help="the cmake that installs the build")
    ap.add_argument("--version", required=True, help="the project's version")
    args = ap.parse_args()
    name = "docs" if args.check == "blocks" else "docs_pages"
    missing = missing_tools(args.check)
    if missing:
        print(f"{name}: skipped, not installed: {', '.join(missing)}")
        return 0
    source, build = os.path.abspath(args.source), os.path.abspath(args.build)
    try:
        declarations = api_declarations.declarations(os.path.join(source, "INCLUDE"))
    except ValueError as e:
        print(f"FAIL  {e}")
        return 1
    cache = {}
    with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8") as f:
        for line in f:
            m = re.match(r"^(\w+):\w+=(.*)$", line)
            if m:
                cache[m.group(1)] = m.group(2).strip()
    with tempfile.TemporaryDirectory(prefix="lexomat-docs.") as tmp:
        prefix = os.path.join(tmp, "prefix")
        r = run([args.cmake, "--install", build, "--prefix", prefix])
        if r.returncode != 0:
            sys.exit("cmake --install failed:\n" + decode(r.stdout + r.stderr))
        ctx = Context(source, build, tmp, prefix, cache.get("CMAKE_INSTALL_LIBDIR", "lib"),
                      cache.get("CMAKE_C_FLAGS", ""), args.version)
        if args.check == "pages":
            check_pages(ctx, declarations)
        else:
            stale, stated = stated_limits.check(source)
            for message in stale:
                fail("limits", message)
            if not stale:
                print(f"ok    limits: {stated} statements of a limit equal the headers' constants")
            # A changed constant must make this check fail: each one in a copy of the tree.
            unseen, found = stated_limits.self_check(source, os.path.join(tmp, "limits"))
            for message in unseen:
                fail("limits", message)
            if not unseen:
                print("ok    limits: stale statements with a constant changed, " +
                      ", ".join(f"{name}: {n}" for name, n in found.items()))
            for document, blocks in document_blocks(source):
                run_document(ctx, document, blocks)
    if failures:
        print(f"\n{len(failures)} failure(s)")
        return 1
    print("\nall documented blocks pass" if args.check == "blocks" else "\nall manual pages pass")
    return 0


if __name__ == "__main__":
    sys.exit(main())
