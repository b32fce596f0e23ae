#!/usr/bin/env python3
"""Writes the source corpus of one member of a generated shelf: a shelf of
CHARS characters in MEMBERS members whose works all differ, made from the
demo source's statistics.

usage: make-shelf-source.py DEMO_SOURCE OUT_DIR --member I [--members K]
                            [--chars N] [--seed S] [--plan]
       make-shelf-source.py DEMO_SOURCE - --demo-chars

Two thirds of each member's characters follow the demo source, category by
category: its works are repeated in order (each repetition a new work,
"<work> <k>", numbered across the whole shelf, so no two members hold the
same work), every page keeping the layout of the page it stands for while
each heading and paragraph line is drawn at random from the lines of that
kind in the same category. A plain paragraph line is then joined to a second
one where both hold the same character (the first's head, the second's tail
from that character on), so lines are new while every pair of neighbouring
characters is one the demo holds. Lines with notes are kept whole.

The last third is prose in the shape of a Buddhist canon's sutras, made from
word lists and sentence patterns (canon_prose below): works of one to forty
juan, a volume for up to five juan, headings for each juan and chapter,
long paragraphs, verses of five or seven characters and now and then a note
on a variant reading. Its phrases (如是我聞, 爾時世尊, 善男子善女人, ...)
have answers of the sizes a real canon gives them.

Characters are counted as the text of heading and paragraph lines, markup
left out. The member's plan depends only on the demo source, CHARS, MEMBERS
and I, and its text only on those and the seed, so a member made again is
the same. --plan prints the member's character and record counts without
writing anything. The variant table is copied.
"""
import argparse
import math
import os
import random
import shutil
import sys

CANON_SHARE = 1.0 / 3.0
PAGE_CHARS = 1000          # canon-shaped pages, about as long as the demo's
JUAN_PER_VOLUME = 5
MAX_RECORDS = 8000         # a data folder takes fewer than 9,999
MAX_MEMBER_CHARS = 4.0e8   # the page store stays well under 2 GiB

FRAME_HEAD = ('<!DOCTYPE html>\n<html>\n<head>\n<meta charset="utf-8">\n<title>%s</title>\n</head>\n'
              '<body>\n<table width="100%%" cellpadding="10">\n<tr>\n<TD></TD>\n<TD valign="top">\n')
FRAME_TAIL = '</TD>\n</tr>\n</table>\n</body>\n</html>\n'
NOTE = '<font size=-1 color="#993366">（%s）</font>'


# ---------------------------------------------------------------- demo side

def read_contents(source):
    """[(category, [(work, [(volume, folder)])])] from contents.txt."""
    categories = []
    with open(os.path.join(source, "contents.txt"), encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\r\n")
            if not line or line.startswith("#"):
                continue
            fields = line.split("\t")
            if fields[0] == "1":
                categories.append((fields[1], []))
            elif fields[0] == "2":
                categories[-1][1].append((fields[1], []))
            elif fields[0] == "3":
                categories[-1][1][-1][1].append((fields[1], fields[2]))
    return categories


def page_files(folder):
    return sorted(n for n in os.listdir(folder) if n.endswith(".htm") and n[:-4].isdigit())


def text_length(line):
    """Characters of a heading or paragraph line, its markup left out."""
    n, inside = 0, False
    for c in line:
        if c == "<":
            inside = True
        elif c == ">":
            inside = False
        elif not inside and c != "\n":
            n += 1
    return n


class DemoCategory:
    """One category of the demo: its works' page layouts and its lines."""

    def __init__(self, name):
        self.name = name
        self.works = []     # (work, [(volume, folder, [page layout])], chars)
        self.headings = []  # whole lines
        self.plain = []     # paragraph texts without markup
        self.noted = []     # whole paragraph lines with markup inside
        self.chars = 0


def read_demo(source):
    """Every category's page layouts (a layout: per line "h4", "p" or the
    line itself) and line pools."""
    out = []
    for category, works in read_contents(source):
        cat = DemoCategory(category)
        for work, volumes in works:
            vols = []
            for volume, folder in volumes:
                path = os.path.join(source, folder)
                pages, volume_chars = [], 0
                for name in page_files(path):
                    layout = []
                    with open(os.path.join(path, name), encoding="utf-8") as f:
                        for line in f:
                            if line.startswith("<h4>"):
                                layout.append("h4")
                                cat.headings.append(line)
                                volume_chars += text_length(line)
                            elif line.startswith("<p>"):
                                layout.append("p")
                                body = line[3:].rstrip("\n")
                                if body.endswith("</p>") and "<" not in body[:-4]:
                                    cat.plain.append(body[:-4])
                                else:
                                    cat.noted.append(line)
                                volume_chars += text_length(line)
                            else:
                                layout.append(line)
                    pages.append(layout)
                vols.append((volume, pages, volume_chars))
                cat.chars += volume_chars
            cat.works.append((work, vols))
        out.append(cat)
    return out


def joined_line(cat, rng):
    """A paragraph line: a plain one joined to another at a shared
    character, or (in the demo's proportion) a line with notes kept whole."""
    total = len(cat.plain) + len(cat.noted)
    if total == 0:
        return "<p></p>\n"
    if rng.randrange(total) >= len(cat.plain):
        return rng.choice(cat.noted)
    a = rng.choice(cat.plain)
    if len(a) > 2:
        i = rng.randrange(1, len(a) - 1)
        c = a[i]
        for _ in range(3):
            b = rng.choice(cat.plain)
            j = b.find(c)
            if 0 <= j < len(b) - 1:
                a = a[:i] + b[j:]
                break
    return "<p>%s</p>\n" % a


def demo_slices(cat, start_chars, end_chars):
    """The volumes of the endless sequence of the category's works repeated
    whose first character falls in [start_chars, end_chars), grouped by work:
    [(copy number from 1, work index, [volume index], whole work)]."""
    if cat.chars == 0:
        return []
    out = []
    copy = int(start_chars // cat.chars)
    at = copy * cat.chars
    while at < end_chars:
        for w, (_, volumes) in enumerate(cat.works):
            taken = []
            for v, (_, _, chars) in enumerate(volumes):
                if start_chars <= at < end_chars:
                    taken.append(v)
                at += chars
            if taken:
                out.append((copy + 1, w, taken, len(taken) == len(volumes)))
            if at >= end_chars:
                break
        copy += 1
    return out


# ---------------------------------------------------------------- canon side

NAMES = ["舍利弗", "須菩提", "阿難", "目犍連", "迦葉", "文殊師利", "彌勒", "富樓那", "優波離", "阿那律",
         "普賢", "觀世音", "地藏", "大勢至", "羅睺羅", "憍陳如", "善現", "無盡意", "金剛藏", "寶積"]
PLACES = ["舍衛國祇樹給孤獨園", "王舍城耆闍崛山中", "毘耶離城菴羅樹園", "波羅奈國鹿野苑中",
          "拘尸那城娑羅雙樹間", "摩竭提國寂滅道場", "迦毘羅衛國尼拘律園", "王舍城迦蘭陀竹園"]
ASSEMBLIES = ["大比丘眾千二百五十人俱", "大比丘眾五百人俱", "菩薩摩訶薩八萬人俱", "大比丘僧萬二千人俱",
              "比丘、比丘尼、優婆塞、優婆夷無量百千眾俱", "諸天、龍、夜叉、乾闥婆等無數眾俱"]
NOUNS = ["眾生", "諸法", "佛土", "如來", "功德", "福德", "智慧", "三昧", "涅槃", "煩惱", "菩提", "善根",
         "法身", "世界", "國土", "色", "受想行識", "般若波羅蜜", "實相", "法性", "因緣", "業報", "正法",
         "佛性", "空性", "莊嚴", "神通", "解脫", "戒", "定", "慧", "布施", "忍辱", "精進", "禪定", "我相",
         "人相", "壽者相", "法相", "無明", "諸行", "六根", "五蘊", "十二因緣", "四諦", "八正道", "陀羅尼"]
VERBS = ["受持", "讀誦", "書寫", "供養", "恭敬", "讚歎", "修行", "觀察", "思惟", "演說", "解說", "信解",
         "聽受", "憶念", "護持", "宣說", "分別", "成就", "修習", "親近"]
BEINGS = ["菩薩", "比丘", "比丘尼", "優婆塞", "優婆夷", "天人", "眾生", "聲聞", "緣覺", "善男子",
          "善女人", "諸佛", "阿羅漢", "辟支佛", "菩薩摩訶薩", "諸天", "長者", "國王", "婆羅門"]
STATES = ["空寂", "清淨", "無相", "無生", "不可得", "如幻如化", "無所有", "不生不滅", "平等", "寂滅",
          "無常", "無我", "猶如虛空", "不可思議", "不可稱量", "無有邊際", "悉皆具足", "常住不變"]
AMOUNTS = ["無量無邊", "百千萬億", "恆河沙等", "阿僧祇", "不可思議", "不可稱量", "無數", "八萬四千",
           "三千大千世界微塵數", "無量百千萬億那由他"]
ATTAINS = ["阿耨多羅三藐三菩提", "無生法忍", "阿羅漢果", "不退轉地", "一切種智", "無上正等正覺",
           "須陀洹果", "首楞嚴三昧", "陀羅尼門", "清淨法眼"]
GAINS = ["其福甚多", "功德無量", "得大利益", "當得作佛", "不墮惡道", "所生之處常得見佛",
         "速得成就", "諸佛護念", "罪障消滅", "得不退轉"]
TOPICS = ["序", "方便", "譬喻", "信解", "授記", "化城", "法師", "見寶塔", "安樂行", "如來壽量",
          "分別功德", "隨喜", "神力", "囑累", "藥王", "普門", "陀羅尼", "入法界", "淨行", "十地",
          "問疾", "觀眾生", "佛道", "香積", "見阿閦佛", "法供養", "無常", "師子吼", "現病", "梵行"]
WORK_HEADS = ["大方廣", "大乘", "佛說", "金剛", "妙法", "大般", "摩訶", "寶", "無量", "大集", "大寶",
              "文殊", "觀", "藥師", "地藏", "大悲", "稱讚", "菩薩", "佛母", "月燈", "華手", "海龍"]
WORK_MIDS = ["般若", "蓮華", "莊嚴", "三昧", "寶積", "涅槃", "寶雲", "十輪", "本願", "功德", "光明",
             "不退轉", "法輪", "淨土", "神變", "寶篋", "智印", "方等", "決定", "如來藏", "虛空藏"]
WORK_TAILS = ["經", "經", "經", "經", "論", "律", "經", "陀羅尼經", "三昧經", "功德經"]
CANON_CATEGORIES = ["般若部", "法華部", "華嚴部", "寶積部", "涅槃部", "大集部", "經集部", "密教部",
                    "律部", "論部"]
SHORT = "佛法僧心身口意色聲香味觸眼耳鼻舌生死苦樂空有因果道行願力善惡明暗聞思修"
WORDS2 = ["諸法", "眾生", "如來", "菩提", "涅槃", "無常", "寂滅", "清淨", "智慧", "慈悲", "功德", "煩惱",
          "世間", "無上", "正覺", "因緣", "虛空", "光明", "法界", "妙法", "世尊", "大悲", "解脫", "法雨"]
DIGITS = "〇一二三四五六七八九"


def chinese_number(n):
    """1..9999 in Chinese numerals, the way juan and chapters are numbered."""
    if n < 10:
        return DIGITS[n]
    out = ""
    for value, unit in ((1000, "千"), (100, "百"), (10, "十")):
        if n >= value:
            d = n // value
            out += ("" if (d == 1 and value == 10 and not out) else DIGITS[d]) + unit
            n %= value
        elif out and n:
            if not out.endswith("〇"):
                out += "〇"
    if n:
        out += DIGITS[n]
    return out.replace("〇", "零")


class CanonProse:
    """Sentences in the shape of a sutra's prose, drawn from the lists above."""

    def __init__(self, rng):
        self.rng = rng
        c = rng.choice
        self.patterns = [
            lambda: "如是我聞：一時佛在%s，與%s。" % (c(PLACES), c(ASSEMBLIES)),
            lambda: "爾時世尊告%s言：" % c(NAMES),
            lambda: "爾時%s從座而起，偏袒右肩，右膝著地，合掌恭敬而白佛言：" % c(NAMES),
            lambda: "%s白佛言：世尊！云何%s%s？" % (c(NAMES), c(BEINGS), c(VERBS) + c(NOUNS)),
            lambda: "善男子、善女人，若能%s此經，乃至一四句偈，%s。" % (c(VERBS), c(GAINS)),
            lambda: self.not_so(),
            lambda: "若有%s%s%s，是人所得功德%s。" % (c(BEINGS), c(VERBS), c(NOUNS), c(AMOUNTS)),
            lambda: "佛告%s：於意云何？%s可以%s見不？" % (c(NAMES), c(NOUNS), c(NOUNS)),
            lambda: "不也，世尊！何以故？%s說%s，即非%s。" % ("如來", c(NOUNS), c(NOUNS)),
            lambda: "諸%s等，%s%s，得%s。" % (c(BEINGS), c(VERBS), c(NOUNS), c(ATTAINS)),
            lambda: "爾時%s聞佛所說，歡喜踊躍，得未曾有，頂禮佛足，退坐一面。" % c(NAMES),
            lambda: "是故%s！菩薩摩訶薩應如是%s%s。" % (c(NAMES), c(VERBS), c(NOUNS)),
            lambda: "一切%s，皆悉%s。" % (c(NOUNS), c(STATES)),
            lambda: "以是因緣，%s%s，%s亦%s。" % (c(NOUNS), c(STATES), c(NOUNS), c(STATES)),
            lambda: "復次%s！若%s%s%s，當知是人%s。" % (c(NAMES), c(BEINGS), c(VERBS), c(NOUNS), c(GAINS)),
            lambda: "%s%s，%s%s，是名%s。" % (c(NOUNS), c(STATES), c(NOUNS), c(STATES), c(NOUNS)),
            lambda: "譬如%s，%s%s，%s亦如是。" % (c(["大海", "虛空", "明月", "大地", "蓮華", "日光", "須彌山"]),
                                            c(["不可窮盡", "無所不容", "普照一切", "不染塵垢", "能生萬物"]),
                                            c(["", "，無有分別"]), c(NOUNS)),
            lambda: "世尊！我今得聞如是%s，心大歡喜，%s。" % (c(NOUNS), c(GAINS)),
            lambda: "若%s於%s中%s%s，速得%s。" % (c(BEINGS), c(["此經", "此法", "佛所", "三寶", "塔寺"]),
                                          c(VERBS), c(NOUNS), c(ATTAINS)),
            lambda: "佛言：善哉善哉！%s！汝今%s，%s。" % (c(NAMES), c(["善問此義", "能問如來", "為諸眾生"]),
                                                c(["諦聽諦聽，當為汝說", "吾當為汝分別解說", "今當為汝廣說"])),
            lambda: "%s%s%s，不可思議。" % (c(AMOUNTS), c(["諸佛", "世界", "菩薩", "眾生"]), c(["所有功德", "皆悉讚歎", "同聲說法"])),
        ]

    def not_so(self):
        n = self.rng.choice(NOUNS)
        return "何以故？%s！%s即非%s，是名%s。" % (self.rng.choice(NAMES), n, n, n)

    def sentence(self):
        return self.rng.choice(self.patterns)()

    def paragraph(self, chars):
        out = ""
        while len(out) < chars:
            out += self.sentence()
            if self.rng.random() < 0.04:
                out += self.note()
        return out

    def note(self):
        r = self.rng
        a, b = r.choice(SHORT), r.choice(SHORT)
        return NOTE % ("%s，%s本作%s" % (a, r.choice(["宋", "元", "明", "宮", "聖"]), b))

    def verse(self, lines):
        r = self.rng
        width = r.choice((5, 7))
        out = []
        for _ in range(lines):
            text = ""
            while len(text) < width:
                text += r.choice(WORDS2) if width - len(text) >= 2 and r.random() < 0.7 else r.choice(SHORT)
            out.append(text[:width])
        return "，".join(out[i] + ("。" if i % 2 else "") for i in range(len(out))).replace("。，", "。")


def canon_work_name(rng, used):
    while True:
        name = rng.choice(WORK_HEADS) + rng.choice(WORK_MIDS) + rng.choice(WORK_TAILS)
        if name not in used:
            used.add(name)
            return name
        # A name already taken gets a second middle part.
        name = rng.choice(WORK_HEADS) + rng.choice(WORK_MIDS) + rng.choice(WORK_MIDS) + rng.choice(WORK_TAILS)
        if name not in used:
            used.add(name)
            return name


def juan_count(rng):
    """Many short works, a few long ones (1..40 juan)."""
    return min(40, max(1, int(rng.paretovariate(1.2))))


def canon_pages(prose, work, juan_numbers, rng):
    """The pages of one volume: each juan opens with its heading, chapters
    with theirs; paragraphs and verses fill pages of about PAGE_CHARS."""
    pages, lines, chars = [], [], 0
    juan_chars = rng.randint(6000, 12000)

    def flush():
        nonlocal lines, chars
        if lines:
            pages.append(lines)
        lines, chars = [], 0

    chapter = rng.randint(1, 3)
    for juan in juan_numbers:
        flush()
        heading = "<h4>%s卷第%s</h4>\n" % (work, chinese_number(juan))
        lines.append(heading)
        written = 0
        while written < juan_chars:
            if rng.random() < 0.08:
                text = "<h4>%s品第%s</h4>\n" % (rng.choice(TOPICS), chinese_number(chapter))
                chapter += 1
            elif rng.random() < 0.12:
                text = "<p>%s</p>\n" % prose.verse(rng.choice((4, 8, 12)))
            else:
                text = "<p>%s</p>\n" % prose.paragraph(rng.randint(60, 320))
            lines.append(text)
            n = text_length(text)
            written += n
            chars += n
            if chars >= PAGE_CHARS:
                flush()
    flush()
    return pages


# ---------------------------------------------------------------- the member

def member_budget(args, demo_chars):
    per_member = args.chars / args.members
    canon = per_member * CANON_SHARE
    return per_member, per_member - canon, canon


def write_page(path, title, lines):
    with open(path, "w", encoding="utf-8") as f:
        f.write(FRAME_HEAD % title)
        f.writelines(lines)
        f.write(FRAME_TAIL)


def make_member(args, demo):
    demo_total = sum(c.chars for c in demo)
    per_member, demo_budget, canon_budget = member_budget(args, demo_total)
    share = demo_budget / demo_total
    rng = random.Random("%d:%d" % (args.seed, args.member))
    contents = ["# Made by bench/make-shelf-source.py: member %d of %d, %d characters in all, seed %d"
                % (args.member, args.members, args.chars, args.seed)]
    written_chars = 0
    records = 0
    out = args.out
    if not args.plan:
        os.makedirs(out, exist_ok=True)

    # The demo's categories, each with its share of this member's characters.
    for c, cat in enumerate(demo):
        start = (args.member - 1) * share * cat.chars
        slices = demo_slices(cat, start, start + share * cat.chars)
        if not slices:
            continue
        contents.append("1\t%s" % cat.name)
        records += 1
        for copy, w, taken, whole in slices:
            work, volumes = cat.works[w]
            # A work whose volumes fall to two members is two works, one in each.
            contents.append("2\t%s %d%s" % (work, copy, "" if whole else "之%d" % args.member))
            records += 1
            for v in taken:
                volume, layouts, chars = volumes[v]
                folder = "d%d/w%d-%d/v%d" % (c, w, copy, v)
                contents.append("3\t%s\t%s" % (volume, folder))
                records += 1
                if args.plan:
                    written_chars += chars
                    continue
                target = os.path.join(out, folder)
                os.makedirs(target, exist_ok=True)
                for p, layout in enumerate(layouts):
                    lines = []
                    for item in layout:
                        if item == "h4":
                            line = rng.choice(cat.headings)
                        elif item == "p":
                            line = joined_line(cat, rng)
                        else:
                            lines.append(item)
                            continue
                        written_chars += text_length(line)
                        lines.append(line)
                    with open(os.path.join(target, "%04d.htm" % (p + 1)), "w", encoding="utf-8") as f:
                        f.writelines(lines)

    # The canon-shaped third: works until its share of characters is reached.
    prose = CanonProse(rng)
    used = set()
    canon_chars = 0
    category = None
    work_number = 0
    per_category = canon_budget / len(CANON_CATEGORIES)
    while canon_chars < canon_budget:
        wanted = CANON_CATEGORIES[min(len(CANON_CATEGORIES) - 1, int(canon_chars // per_category))]
        if wanted != category:
            category = wanted
            contents.append("1\t%s" % category)
            records += 1
        work_number += 1
        work = canon_work_name(rng, used)
        juan = juan_count(rng)
        contents.append("2\t%s" % work)
        records += 1
        for first in range(1, juan + 1, JUAN_PER_VOLUME):
            last = min(juan, first + JUAN_PER_VOLUME - 1)
            volume = "卷第%s" % chinese_number(first) if first == last else \
                "卷第%s至卷第%s" % (chinese_number(first), chinese_number(last))
            folder = "canon/%d/%d" % (work_number, first)
            contents.append("3\t%s\t%s" % (volume, folder))
            records += 1
            pages = canon_pages(prose, work, range(first, last + 1), rng)
            chars = sum(text_length(l) for page in pages for l in page)
            canon_chars += chars
            written_chars += chars
            if args.plan:
                continue
            target = os.path.join(out, folder)
            os.makedirs(target, exist_ok=True)
            for p, lines in enumerate(pages):
                write_page(os.path.join(target, "%04d.htm" % (p + 1)), "%s %s %s" % (category, work, volume), lines)

    if records >= MAX_RECORDS:
        sys.exit("member %d would hold %d contents records (limit %d): use more members" % (args.member, records, MAX_RECORDS))
    if args.plan:
        print("member %d: %d characters, %d contents records" % (args.member, written_chars, records))
        return
    variants = os.path.join(args.source, "yitizi.txt")
    if os.path.isfile(variants):
        shutil.copyfile(variants, os.path.join(out, "yitizi.txt"))
    # contents.txt last: its presence marks a complete corpus.
    with open(os.path.join(out, "contents.txt.tmp"), "w", encoding="utf-8") as f:
        f.write("\n".join(contents) + "\n")
    os.replace(os.path.join(out, "contents.txt.tmp"), os.path.join(out, "contents.txt"))
    print("member %d: %d characters, %d contents records" % (args.member, written_chars, records))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("source")
    parser.add_argument("out")
    parser.add_argument("--chars", type=float, default=1e9)
    parser.add_argument("--members", type=int, default=0, help="default: one per 2e8 characters, at least 4")
    parser.add_argument("--member", type=int, required=True)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--plan", action="store_true")
    parser.add_argument("--demo-chars", action="store_true", help="print the demo source's characters and stop")
    args = parser.parse_args()
    args.chars = int(args.chars)
    if args.members <= 0:
        args.members = max(4, math.ceil(args.chars / 2e8))
    if args.demo_chars:
        print(sum(c.chars for c in read_demo(args.source)))
        return
    if not 1 <= args.member <= args.members:
        sys.exit("--member must be from 1 to %d" % args.members)
    if args.chars / args.members > MAX_MEMBER_CHARS:
        sys.exit("%d characters a member is too many for one data folder: use more members" % (args.chars / args.members))
    if not os.path.isfile(os.path.join(args.source, "contents.txt")):
        sys.exit("no contents.txt in %s" % args.source)
    if not args.plan and os.path.exists(os.path.join(args.out, "contents.txt")):
        sys.exit("%s already holds a corpus; remove it first" % args.out)
    make_member(args, read_demo(args.source))


if __name__ == "__main__":
    main()
