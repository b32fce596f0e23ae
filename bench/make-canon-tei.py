#!/usr/bin/env python3
"""Writes a made-up corpus of TEI P5 files in the shape a large Buddhist canon
publishes (full edition with the cb: namespace), for measuring vesk-import on
inputs of tens of millions of characters.

usage: make-canon-tei.py OUT_DIR [--chars N] [--juan-chars N] [--juans N] [--seed N]

Defaults: 100 000 000 characters, 25 000 characters a juan, 10 juan a work,
so 400 files (one work each) and 1 + 400 + 4000 contents records: one data
folder holds them. Each file has

  - a header with an English collection title, a Chinese one with the
    collection's name and number before the text's, an author, and a
    charDecl of a few gaiji (a unicode mapping, a PUA-only one);
  - per juan a milestone, a cb:juan fun="open" with its cb:mulu and
    cb:jhead, a byline, paragraphs in cb:div, and a cb:juan fun="close";
  - a pb every 29 lines and an lb every 17 characters (inside words too),
    inline notes, anchors, g references and app/lem/rdg in the text;
  - a <back> with the apparatus and notes pointing at the anchors.

The text is drawn from a fixed vocabulary of words of one to four common
characters with a Zipf-like frequency, sentences ended by 。, so that its
index looks like a real text's rather than like noise. The same arguments
always give the same files.
"""
import argparse
import os
import random
import sys

LINE = 17          # characters a line (lb)
LINES_A_PAGE = 29  # lines a register (pb)
GAIJI = [('CB00001', 'U+6085', None), ('CB00002', None, 'U+F0002'), ('CB00003', 'U+92B3', None)]


def numeral(n):
    """1..9999 in Chinese numerals, as juan headings write them (卷第十二)."""
    digits = '〇一二三四五六七八九'
    out = ''
    for value, unit in ((1000, '千'), (100, '百'), (10, '十')):
        if n >= value:
            q = n // value
            out += ('' if q == 1 and value == 10 and not out else digits[q]) + unit
            n %= value
        elif out and n:
            out += '' if out.endswith('〇') else '〇'
    return out + (digits[n] if n else '')


def vocabulary(rng):
    pool = [chr(c) for c in range(0x4E00, 0x4E00 + 3500)]
    weights = [1.0 / (i + 1) for i in range(len(pool))]
    words = []
    for _ in range(30000):
        n = rng.choice((1, 1, 2, 2, 2, 3, 4))
        words.append(''.join(rng.choices(pool, weights=weights, k=n)))
    cum = []
    total = 0.0
    for i in range(len(words)):
        total += 1.0 / (i + 1) ** 0.9
        cum.append(total)
    return words, cum


def juan_text(rng, words, cum, chars):
    """About chars characters of text as a list of sentences."""
    out = []
    count = 0
    while count < chars:
        sentence = ''.join(rng.choices(words, cum_weights=cum, k=rng.randint(3, 9))) + '。'
        out.append(sentence)
        count += len(sentence)
    return out


class Juan:
    """Writes the text of one juan with lb and pb, notes, anchors, g and app."""

    def __init__(self, out, rng, page, anchors):
        self.out = out
        self.rng = rng
        self.page = page
        self.line = 0
        self.column = 0
        self.anchors = anchors

    def lb(self):
        self.line += 1
        if self.line > LINES_A_PAGE:
            self.page += 1
            self.line = 1
            self.out.append('\n<pb n="%04da" ed="T"/>' % self.page)
        self.out.append('\n<lb n="%04da%02d" ed="T"/>' % (self.page, self.line))
        self.column = 0

    def text(self, text):
        while text:
            room = LINE - self.column
            self.out.append(text[:room])
            self.column += min(room, len(text))
            text = text[room:]
            if self.column >= LINE:
                self.lb()

    def inline(self, markup, chars):
        """Markup that stands for chars characters of the line."""
        self.out.append(markup)
        self.column += chars
        if self.column >= LINE:
            self.lb()

    def paragraph(self, sentences):
        self.out.append('<p>')
        for sentence in sentences:
            r = self.rng.random()
            if r < 0.02:
                self.text(sentence[:-1])
                self.out.append('<note place="inline">%s</note>' % sentence[:6])
                self.text('。')
            elif r < 0.04:
                cut = len(sentence) // 2
                self.text(sentence[:cut])
                lemma = sentence[cut:cut + 2]
                self.inline('<app><lem wit="#wit1">%s</lem><rdg wit="#wit2">%s</rdg></app>' % (lemma, lemma[::-1]),
                            len(lemma))
                self.text(sentence[cut + 2:])
            elif r < 0.05:
                ident = 'nkr_note_%d' % len(self.anchors)
                self.anchors.append(ident)
                self.text(sentence[:2])
                self.out.append('<anchor xml:id="%s"/>' % ident)
                self.text(sentence[2:])
            elif r < 0.055:
                self.text(sentence[:1])
                gaiji = self.rng.choice(GAIJI)[0]
                self.inline('<g ref="#%s">%s</g>' % (gaiji, '悅'), 1)
                self.text(sentence[1:])
            else:
                self.text(sentence)
        self.out.append('</p>')


def write_work(path, number, juans, juan_chars, rng, words, cum):
    title = ''.join(rng.choices(words[:3000], k=2)) + '經'
    out = ['<?xml version="1.0" encoding="UTF-8"?>\n'
           '<TEI xmlns="http://www.tei-c.org/ns/1.0" xmlns:cb="http://www.cbeta.org/ns/1.0" xml:id="T%04d">\n'
           '<teiHeader><fileDesc><titleStmt>\n'
           '<title>Test Canon, Electronic version, No. %d %s</title>\n'
           '<title xml:lang="zh-Hant">試驗藏經數位版, No. %d %s</title>\n'
           '<author>某譯</author>\n'
           '</titleStmt><publicationStmt><p>generated for a benchmark</p></publicationStmt>\n'
           '<sourceDesc><p>none</p></sourceDesc></fileDesc>\n<encodingDesc><charDecl>\n'
           % (number, number, title, number, title)]
    for ident, unicode, pua in GAIJI:
        out.append('<char xml:id="%s"><charName>CHARACTER %s</charName>' % (ident, ident))
        if unicode:
            out.append('<mapping type="unicode">%s</mapping>' % unicode)
        if pua:
            out.append('<mapping type="PUA">%s</mapping>' % pua)
        out.append('</char>\n')
    out.append('</charDecl></encodingDesc></teiHeader>\n<text><body>')
    anchors = []
    writer = Juan(out, rng, 1, anchors)
    writer.line = 1  # the docNumber's line
    out.append('\n<pb n="0001a" ed="T"/>\n<lb n="0001a01" ed="T"/><cb:docNumber>No. %d</cb:docNumber>' % number)
    for j in range(1, juans + 1):
        number3 = '%03d' % j
        out.append('\n<milestone unit="juan" n="%d"/>' % j)
        out.append('<cb:juan fun="open" n="%s"><cb:mulu type="卷" n="%d"/><cb:jhead>%s卷第%s</cb:jhead></cb:juan>'
                   % (number3, j, title, numeral(j)))
        out.append('<byline>某甲譯</byline><cb:div type="jing">')
        writer.lb()
        sentences = juan_text(rng, words, cum, juan_chars)
        for k in range(0, len(sentences), 12):
            writer.paragraph(sentences[k:k + 12])
        out.append('</cb:div><cb:juan fun="close" n="%s"><cb:jhead>%s卷第%s</cb:jhead></cb:juan>'
                   % (number3, title, numeral(j)))
        writer.page += 1
        writer.line = 0
        out.append('\n<pb n="%04da" ed="T"/>' % writer.page)
    out.append('\n</body>\n<back>\n<cb:div type="apparatus"><head>校註</head><p>\n')
    for k, ident in enumerate(anchors):
        out.append('<app from="#%s" to="#%s"><lem wit="#wit1">甲</lem><rdg wit="#wit2">乙</rdg></app>\n'
                   % (ident, ident))
    out.append('</p></cb:div>\n<cb:div type="notes"><head>校註</head><p>\n')
    for ident in anchors:
        out.append('<note type="orig" place="foot text" target="#%s">宋本作某</note>\n' % ident)
    out.append('</p></cb:div>\n</back></text></TEI>\n')
    with open(path, 'w', encoding='utf-8') as f:
        f.write(''.join(out))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('out')
    parser.add_argument('--chars', type=int, default=100_000_000)
    parser.add_argument('--juan-chars', type=int, default=25_000)
    parser.add_argument('--juans', type=int, default=10)
    parser.add_argument('--seed', type=int, default=1)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    words, cum = vocabulary(rng)
    works = max(1, -(-args.chars // (args.juan_chars * args.juans)))
    if 1 + works * (1 + args.juans) > 9999:
        sys.exit('make-canon-tei.py: %d works of %d juan need more than one data folder\'s 9999 records'
                 % (works, args.juans))
    os.makedirs(args.out, exist_ok=True)
    for number in range(1, works + 1):
        write_work(os.path.join(args.out, 'T%04d.xml' % number), number, args.juans, args.juan_chars, rng, words,
                   cum)
        if number % 20 == 0 or number == works:
            print('%d / %d files' % (number, works), file=sys.stderr)


if __name__ == '__main__':
    main()
