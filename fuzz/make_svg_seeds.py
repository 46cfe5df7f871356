#!/usr/bin/env python3
"""Writes the seeds of the SVG checks target into corpus-svg/ (standard library only): every
kind of refusal, the hostile shapes at a small size, and documents that pass."""
import gzip
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus-svg")
SVG = "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xi='http://www.w3.org/2001/XInclude'>"

SEEDS = {
    "plain": "<?xml version='1.0'?>\n<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 2 1'>"
             "<rect width='1' height='1' fill='#ff0000'/></svg>",
    "external-entity": "<!DOCTYPE svg [<!ENTITY x SYSTEM 'file:///etc/passwd'>]><svg>&x;</svg>",
    "parameter-entity": "<!DOCTYPE svg [<!ENTITY % p SYSTEM 'x'> %p;]><svg/>",
    "entity-of-entities": "<!DOCTYPE svg [<!ENTITY a 'aa'><!ENTITY b '&#38;a;&a;'>]><svg>&b;</svg>",
    "attribute-default": "<!DOCTYPE svg [<!ATTLIST rect fill CDATA '&a;' xmlns:xi CDATA "
                         "'http://www.w3.org/2001/X&#73;nclude'>]><svg><rect/></svg>",
    "entities-used": "<!DOCTYPE svg [<!ENTITY c 'green'><!ENTITY ns 'http://www.w3.org/2000/svg'>]>"
                     "<svg xmlns='&ns;'><rect fill='&c;'/>&#38;&amp;&c;&#x3C;</svg>",
    "entity-markup": "<!DOCTYPE svg [<!ENTITY i \"<g id='a' xmlns:xi='http://www.w3.org/2001/XInclude'>"
                     "<xi:include href='data:,x'/></g>\"><!ENTITY j '&#60;use href=\"#a\"/>'>]><svg>&i;&j;</svg>",
    "xinclude-fallback": SVG + "<xi:include href='x.svg'><xi:fallback>x</xi:fallback></xi:include></svg>",
    "xinclude-data": SVG + "<xi:include href=' D&#65;TA:,x'><xi:fallback/></xi:include></svg>",
    "xinclude-encoded-namespace": "<svg xmlns:xi='http://www.w3.org/2001/X&#73;nclude'>"
                                  "<xi:include href='data:text/plain,LEAK' parse='text'/></svg>",
    "xinclude-default-namespace": "<svg><include xmlns='http://www.w3.org/2001/XInclude'/></svg>",
    "references": "<svg><defs><rect id='r'/><g id='g'><use href='#r'/><use xlink:href='#r'/></g></defs>"
                  "<rect fill='url( \"#g\" )' stroke='url(#url(#url(#r'/><use href='#g'/></svg>",
    "amps": "<svg><text>" + "&" * 300 + "&a" * 50 + "</text><rect fill='" + "&&#" * 50 + "'/></svg>",
    "comments-cdata-pi": "<!-- a > b --><?pi x?><svg><![CDATA[<xi:include/>&x;]]><!-- --><?p?><!x></svg>",
    "truncated": "<!DOCTYPE svg [<!ENTITY a 'x'>]><svg xmlns:xi='http://www.w3.org/2001/XInclude'><xi:include hr",
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, text in SEEDS.items():
        with open(os.path.join(OUT, "seed-" + name + ".svg"), "wb") as f:
            f.write(text.encode())
    with open(os.path.join(OUT, "seed-plain.svgz"), "wb") as f:
        f.write(gzip.compress(SEEDS["plain"].encode(), mtime=0))
    with open(os.path.join(OUT, "seed-truncated.svgz"), "wb") as f:
        f.write(gzip.compress(SEEDS["entities-used"].encode(), mtime=0)[:-6])


if __name__ == "__main__":
    main()
