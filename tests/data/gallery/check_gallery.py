#!/usr/bin/python3
"""Checks gallery pages the way browsers read them (html5lib) and with Python's html.parser.

Argument: a JSON file {"pages": [path...], "files": [every file of the run], "cells": [[{"alt", "name"}...] per page]}.
Each page must hold exactly its cells' IMGs, with ALT the full path and the caption after the BR the name;
every SRC and HREF, resolved from the page's file: URL, must name a file of the run; no element may come
from a text (only the gallery's own tags appear). Prints OK or the first problem; exit code 0 or 1.
"""
import html.parser
import json
import os
import sys
import urllib.parse
import urllib.request

import html5lib

ALLOWED = {"html", "head", "title", "body", "table", "tbody", "tr", "td", "font", "b", "img", "br", "a", "p"}


def fail(text):
    print(text)
    sys.exit(1)


def resolve(page, link):
    url = urllib.parse.urljoin("file://" + urllib.request.pathname2url(page), link)
    parts = urllib.parse.urlsplit(url)
    if parts.scheme != "file" or parts.query or parts.fragment:
        fail(f"{page}: link {link!r} is not a plain file URL ({url})")
    return urllib.request.url2pathname(parts.path)


class Collector(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.tags, self.imgs, self.hrefs = [], [], []

    def handle_starttag(self, tag, attrs):
        self.tags.append(tag)
        attrs = dict(attrs)
        if tag == "img":
            self.imgs.append((attrs.get("src"), attrs.get("alt")))
        if tag == "a":
            self.hrefs.append(attrs.get("href"))


def main():
    spec = json.load(open(sys.argv[1], encoding="utf-8"))
    files = {os.path.realpath(f) for f in spec["files"]}
    for page, cells in zip(spec["pages"], spec["cells"]):
        raw = open(page, "rb").read()
        try:
            raw.decode("ascii")
        except UnicodeDecodeError:
            fail(f"{page}: not plain ASCII")
        text = raw.decode("ascii")

        # The browsers' parsing algorithm.
        ns = "{http://www.w3.org/1999/xhtml}"
        doc = html5lib.parse(text)
        tags = {el.tag.replace(ns, "") for el in doc.iter() if isinstance(el.tag, str)}
        if not tags <= ALLOWED:
            fail(f"{page}: html5lib sees elements {sorted(tags - ALLOWED)}")
        imgs = [el for el in doc.iter(ns + "img")]
        if [img.get("alt") for img in imgs] != [c["alt"] for c in cells]:
            fail(f"{page}: html5lib ALTs {[i.get('alt') for i in imgs]} != {[c['alt'] for c in cells]}")
        captions = []
        for td in doc.iter(ns + "td"):
            for font in td.findall(ns + "font"):
                children = list(font)
                if len(children) == 2 and children[0].tag == ns + "img" and children[1].tag == ns + "br":
                    captions.append(children[1].tail or "")
        if captions != [c["name"] for c in cells]:
            fail(f"{page}: html5lib captions {captions} != {[c['name'] for c in cells]}")
        links = [img.get("src") for img in imgs] + [a.get("href") for a in doc.iter(ns + "a")]
        for link in links:
            target = resolve(page, link)
            if os.path.realpath(target) not in files or not os.path.isfile(target):
                fail(f"{page}: {link!r} resolves to {target!r}, no file of the run")
        if [os.path.realpath(resolve(page, img.get("src"))) for img in imgs] != \
                [os.path.realpath(c["alt"]) for c in cells]:
            fail(f"{page}: SRC and ALT name different files")

        # Python's own parser.
        collector = Collector()
        collector.feed(text)
        collector.close()
        if not set(collector.tags) <= ALLOWED:
            fail(f"{page}: html.parser sees elements {sorted(set(collector.tags) - ALLOWED)}")
        if [alt for _, alt in collector.imgs] != [c["alt"] for c in cells]:
            fail(f"{page}: html.parser ALTs differ")
        for link in [src for src, _ in collector.imgs] + collector.hrefs:
            if os.path.realpath(resolve(page, link)) not in files:
                fail(f"{page}: html.parser link {link!r} names no file of the run")
    print("OK")


main()
