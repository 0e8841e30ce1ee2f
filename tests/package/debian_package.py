#!/usr/bin/env python3
"""The Debian package: `cpack -G DEB` on a built folder (into a temporary folder), then its
control fields, its contents and the program unpacked from it.

- Depends names the package of every shared library the two programs need (as dpkg-shlibdeps
  finds them); the version is the project's.
- The contents: both programs in usr/games, stripped; both packs, the icon, the desktop entry,
  the manual page (the page of the source tree), the metainfo, the licence and the change log;
  nothing outside usr/, everything root's.
- The unpacked kalmora, started from an empty folder without --data, finds its packs beside its
  own folder and plays the silent show (device 0 at the setup screen) to the closing text.
- The unpacked tree passes appstreamcli validate-tree and desktop-file-validate, where installed.

  tests/package/debian_package.py --build build --source . --version 0.1.0 [--cpack PATH]
"""

import argparse
import gzip
import os
import re
import shutil
import subprocess
import sys
import tempfile

PROGRAMS = ["usr/games/kalmora", "usr/games/kalmora-pack"]
FILES = PROGRAMS + [
    "usr/share/kalmora/kalmora.exe", "usr/share/kalmora/kalmora.dat",
    "usr/share/icons/hicolor/256x256/apps/kalmora.png", "usr/share/applications/kalmora.desktop",
    "usr/share/man/man6/kalmora.6.gz", "usr/share/man/man6/kalmora-pack.6.gz",
    "usr/share/metainfo/org.kalmora.kalmora.metainfo.xml",
    "usr/share/doc/kalmora/copyright", "usr/share/doc/kalmora/changelog.gz",
]
CLOSING_TEXT = "KALMORA by Norva, 1995\n\nInternet : Coder     code@norva.example\n"

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAILED:", message)


def run(args, **kwargs):
    return subprocess.run(args, capture_output=True, text=True, **kwargs)


def needed_packages(tree):
    """The packages holding the shared libraries that the unpacked programs need."""
    multiarch = run(["dpkg-architecture", "-qDEB_HOST_MULTIARCH"]).stdout.strip()
    packages = set()
    for program in PROGRAMS:
        dynamic = run(["readelf", "-d", os.path.join(tree, program)]).stdout
        for soname in re.findall(r"\(NEEDED\)\s+Shared library: \[(.+)\]", dynamic):
            owners = run(["dpkg", "-S", f"*/{multiarch}/{soname}"]).stdout
            names = {line.split(":")[0] for line in owners.splitlines() if line.strip()}
            check(names, f"no installed package holds {soname}")
            packages |= names
    return packages


def check_control(deb, tree, version):
    fields = dict(re.findall(r"^(\S+): (.*)$", run(["dpkg-deb", "-f", deb]).stdout, re.M))
    check(fields.get("Package") == "kalmora", f"Package: {fields.get('Package')}")
    check(fields.get("Version") == version, f"Version {fields.get('Version')}, the project's is {version}")
    check(fields.get("Section") == "games", f"Section: {fields.get('Section')}")
    depends = {item.split("(")[0].strip() for item in fields.get("Depends", "").split(",")}
    needed = needed_packages(tree)
    check(len(needed) >= 4, f"the programs seem to need only {sorted(needed)}")
    for package in sorted(needed):
        check(package in depends, f"Depends lacks {package}, which holds a library the programs need: {depends}")


def check_contents(deb, tree, source):
    listing = run(["dpkg-deb", "-c", deb]).stdout.splitlines()
    paths = {}
    for line in listing:
        parts = line.split(None, 5)
        path = parts[5].split(" -> ")[0]
        paths[path.removeprefix("./").rstrip("/")] = parts
    for file in FILES:
        check(file in paths, f"{file} is not in the package")
    for path, parts in paths.items():
        check(path == "" or path == "usr" or path.startswith("usr/"), f"{path} lies outside usr/")
        check(parts[1] == "root/root", f"{path} belongs to {parts[1]}")
    for program in PROGRAMS:
        sections = run(["readelf", "-S", os.path.join(tree, program)]).stdout
        check(".debug_info" not in sections, f"{program} is not stripped")
    with gzip.open(os.path.join(tree, "usr/share/man/man6/kalmora.6.gz"), "rt") as packed, \
            open(os.path.join(source, "dist/kalmora.6")) as page:
        check(packed.read() == page.read(), "the packaged manual page is not dist/kalmora.6")
    check(os.readlink(os.path.join(tree, "usr/share/man/man6/kalmora-pack.6.gz")) == "kalmora.6.gz",
          "kalmora-pack's page is not a link to kalmora's")


def check_show(tree, work):
    elsewhere = os.path.join(work, "elsewhere")
    os.makedirs(elsewhere)
    env = dict(os.environ, SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="dummy")
    p = subprocess.run([os.path.join(tree, "usr/games/kalmora"), "--headless", "--virtual-time"], input=b"0",
                       capture_output=True, cwd=elsewhere, env=env, timeout=300)
    output = p.stdout.decode("utf-8", "replace") + p.stderr.decode("utf-8", "replace")
    check(p.returncode == 255, f"the unpacked show ended with exit code {p.returncode}")
    check(CLOSING_TEXT in output, "the unpacked show did not reach its closing text:\n" + output[-2000:])


def check_validators(tree):
    if shutil.which("appstreamcli"):
        p = run(["appstreamcli", "validate-tree", "--no-net", "--pedantic", tree])
        check(p.returncode == 0 and re.search(r"Validation was successful\.\s*$", p.stdout),
              "appstreamcli validate-tree:\n" + p.stdout + p.stderr)
    if shutil.which("desktop-file-validate"):
        p = run(["desktop-file-validate", os.path.join(tree, "usr/share/applications/kalmora.desktop")])
        check(p.returncode == 0 and not (p.stdout + p.stderr).strip(), "desktop-file-validate:\n" + p.stdout + p.stderr)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--build", required=True, help="a built folder (cmake --build done)")
    ap.add_argument("--source", required=True, help="the source tree")
    ap.add_argument("--version", required=True, help="the project's version")
    ap.add_argument("--cpack", default="cpack", help="the cpack program")
    args = ap.parse_args()
    build = os.path.abspath(args.build)
    work = tempfile.mkdtemp(prefix="kalmora-deb-")
    try:
        p = run([args.cpack, "-G", "DEB", "-B", os.path.join(work, "out"), "--config",
                 os.path.join(build, "CPackConfig.cmake")], cwd=build)
        debs = [f for f in os.listdir(os.path.join(work, "out")) if f.endswith(".deb")] if p.returncode == 0 else []
        if len(debs) != 1:
            sys.exit("cpack made no package:\n" + p.stdout + p.stderr)
        deb = os.path.join(work, "out", debs[0])
        tree = os.path.join(work, "tree")
        subprocess.run(["dpkg-deb", "-x", deb, tree], check=True)
        check_control(deb, tree, args.version)
        check_contents(deb, tree, args.source)
        check_show(tree, work)
        check_validators(tree)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        sys.exit(f"{len(failures)} checks of the Debian package failed")
    print("the Debian package holds what it should and its program plays the show")


if __name__ == "__main__":
    main()
