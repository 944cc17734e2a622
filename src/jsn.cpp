// SPDX-FileCopyrightText: 2026 The spantally authors
// SPDX-License-Identifier: MIT
#include "jsn.h"

#include <cstdlib>
#include <cstring>

#include "console.h"

namespace {

// Indexed by a note's kind, so the names must follow the order of its enumeration; the check below
// only makes sure there is one per kind.
const char *const KNDNAM[] = {
    "refused",  "read-in-part", "one-field",    "signs-cancel",    "total", "list-ended", "skipped",
    "not-read", "read-error",   "not-put-back", "unused-argument", "limit", "dropped"};
static_assert(sizeof KNDNAM / sizeof *KNDNAM == NK_DROPPED + 1);

// A literal, at p.
template <size_t N> char *Lit(char *p, const char (&s)[N])
{
    return PutTxt(p, s, N - 1);
}

char *Str(char *p, const char *s)
{
    return PutTxt(p, s, strlen(s));
}

// Append txt (n bytes) to buf, growing it; on no memory, the document is
// marked bad and nothing more is kept.
void Add(Jsn *jsn, JsnBuf *buf, const char *txt, size_t n)
{
    if (jsn->bad)
        return;
    // Capacity starts at 4,096 and doubles until the text fits: with 4,000 bytes held in 4,096,
    // adding 200 grows it to 8,192.
    if (buf->len + n > buf->cap) {
        size_t c = buf->cap == 0 ? 4096 : buf->cap;
        while (c < buf->len + n)
            c *= 2;
        // On failure realloc leaves the old block in place, so JsnPut still frees it; every later
        // Add does nothing once bad is set.
        auto more = static_cast<char *>(realloc(buf->b, c));
        if (more == nullptr) {
            jsn->bad = true;
            return;
        }
        buf->b = more;
        buf->cap = c;
    }
    memcpy(buf->b + buf->len, txt, n);
    buf->len += n;
}

// txt (n bytes) as a JSON string, quoted, at p (6 n + 2 bytes at most).
char *PutStr(char *p, const char *txt, size_t n)
{
    static const char hex[] = "0123456789abcdef";
    *p++ = '"';
    for (size_t i = 0; i < n; i++) {
        auto c = static_cast<unsigned char>(txt[i]);
        if (c == '"' || c == '\\') {
            *p++ = '\\';
            *p++ = static_cast<char>(c);
        } else if (c == '\n') {
            p = Lit(p, "\\n");
        } else if (c == '\t') {
            p = Lit(p, "\\t");
        } else if (c < 0x20 || c == 0x7F) {
            p = Lit(p, "\\u00");
            *p++ = hex[c >> 4];
            *p++ = hex[c & 0xF];
        } else {
            *p++ = static_cast<char>(c);
        }
    }
    *p++ = '"';
    return p;
}

// "key":number, and a line number or null for 0.
char *PutKey(char *p, const char *key, long long v)
{
    return PutNum('\0', Str(p, key), v);
}

char *PutLno(char *p, const char *key, long long v)
{
    // Zero or less is no line, and is written as null.
    if (v > 0)
        return PutKey(p, key, v);
    return Lit(Str(p, key), "null");
}

constexpr int TOTSIZE = 10 * NUMSIZE + 120;

// A total: its fields, its seconds as a string, and its texts: as the
// report shows it, in one sign, in decimal hours.
char *PutTot(char *p, const Hms &t, bool borrow)
{
    p = PutKey(p, "{\"h\":", t.h);
    p = PutKey(p, ",\"m\":", t.m);
    p = PutKey(p, ",\"s\":", t.s);
    p = Lit(p, ",\"seconds\":\"");
    p = PutNum('\0', p, t.h * 3600 + t.m * 60 + t.s);
    p = Lit(p, "\",\"report\":\"");
    // With borrow the report text is the one-sign form that PutOne writes; otherwise it is each
    // field as it stands.
    p = (borrow ? PutOne : PutHms)('0', p, t);
    p = Lit(p, "\",\"one_sign\":\"");
    p = PutOne('\0', p, t);
    p = Lit(p, "\",\"hours\":\"");
    p = PutDec(p, t);
    return Lit(p, "\"}");
}

// A list's start, where it is marked (the limit takes it back), at p.
char *OpnLst(Jsn *jsn, char *p)
{
    // mrk is where this list starts in lst, so JsnLim can cut it off while unfinished; a comma
    // goes first when a list already precedes it.
    jsn->mrk = jsn->lst.len;
    jsn->open = true;
    return Str(p, jsn->lst.len > 0 ? ",{\"intervals\":[" : "{\"intervals\":[");
}

} // namespace

void JsnNte(Jsn *jsn, const Nte &nte)
{
    char head[4 * NUMSIZE + 80];
    char *p = head;

    if (jsn->nte.len > 0)
        *p++ = ',';
    p = Lit(p, "{\"kind\":\"");
    p = Str(p, KNDNAM[nte.knd]);
    p = PutLno(p, "\",\"line\":", nte.line);
    // A count is given only for those two kinds and only when positive; waiting is true when more
    // is negative.
    if ((nte.knd == NK_NOTREAD || nte.knd == NK_DROPPED) && nte.more > 0)
        p = PutKey(p, ",\"count\":", nte.more);
    if (nte.knd == NK_NOTREAD)
        p = Str(p, nte.more < 0 ? ",\"waiting\":true" : ",\"waiting\":false");
    p = Lit(p, ",\"text\":");
    Add(jsn, &jsn->nte, head, static_cast<size_t>(p - head));
    // The line's text is escaped into a block sized by PutStr's bound; without memory the note
    // stops after its head, and the document is marked bad.
    auto txt = static_cast<char *>(malloc(6 * nte.len + 2));
    if (txt == nullptr) {
        jsn->bad = true;
        return;
    }
    Add(jsn, &jsn->nte, txt, static_cast<size_t>(PutStr(txt, nte.txt, nte.len) - txt));
    free(txt);
    Add(jsn, &jsn->nte, ",\"suggest\":[", 12);
    for (int i = 0; i < nte.n; i++) {
        char sug[6 * LINESIZE * 2 + 4];
        p = sug;
        if (i > 0)
            *p++ = ',';
        p = PutStr(p, nte.sug[i], strlen(nte.sug[i]));
        Add(jsn, &jsn->nte, sug, static_cast<size_t>(p - sug));
    }
    Add(jsn, &jsn->nte, "]}", 2);
}

void JsnInt(Jsn *jsn, const Lin &ln, const char *esc, const Hms &iv)
{
    char buf[6 * NUMSIZE + 6 * 8 * LINESIZE + 80];
    char *p = buf;

    // The first interval of a list opens it, and later ones are set apart by a comma.
    p = jsn->open ? PutTxt(p, ",", 1) : OpnLst(jsn, p);
    p = PutKey(p, "{\"line\":", ln.num);
    p = Lit(p, ",\"text\":");
    p = PutStr(p, esc, strlen(esc));
    p = PutKey(p, ",\"h\":", iv.h);
    p = PutKey(p, ",\"m\":", iv.m);
    p = PutKey(p, ",\"s\":", iv.s);
    p = PutKey(p, ",\"seconds\":", iv.h * 3600 + iv.m * 60 + iv.s);
    *p++ = '}';
    Add(jsn, &jsn->lst, buf, static_cast<size_t>(p - buf));
}

void JsnLst(Jsn *jsn, long long fst, long long lst, long long end, const Hms &tot, bool borrow)
{
    char buf[3 * NUMSIZE + TOTSIZE + 80];
    char *p = buf;

    // A list with no intervals is still opened, so it is written with an empty array.
    if (!jsn->open)
        p = OpnLst(jsn, p);
    // Closing it makes the next JsnInt start a new list.
    jsn->open = false;
    p = PutLno(Lit(p, "]"), ",\"first\":", fst);
    p = PutLno(p, ",\"last\":", lst);
    p = PutLno(p, ",\"end\":", end);
    p = PutTot(Lit(p, ",\"total\":"), tot, borrow);
    *p++ = '}';
    Add(jsn, &jsn->lst, buf, static_cast<size_t>(p - buf));
}

void JsnLim(Jsn *jsn, long long line)
{
    // Only an open list is cut back to its mark: its intervals are dropped, while finished lists
    // stay.
    if (jsn->open)
        jsn->lst.len = jsn->mrk;
    jsn->open = false;
    jsn->lim = line;
}

int JsnPut(Jsn *jsn, const Hms *all, bool borrow, int sts)
{
    int bad = 0;

    // When memory ran out, nothing goes to standard output except the message, and 1 is returned.
    if (jsn->bad) {
        PutErr("\n?E- Out of memory: the JSON document cannot be written", "", "\n");
        bad = 1;
    } else {
        char buf[2 * NUMSIZE + TOTSIZE + 80];
        // The document is written in pieces: the head, the lists as kept, the total or null, the
        // notes as kept, then the limit and the status.
        char *p = Lit(buf, "{\"program\":\"spantally\",\"version\":\"" SPANTALLY_VERSION
                           "\",\"lists\":[");
        PutOut(buf, static_cast<size_t>(p - buf));
        if (jsn->lst.len > 0)
            PutOut(jsn->lst.b, jsn->lst.len);
        p = Lit(buf, "],\"total\":");
        p = all != nullptr ? PutTot(p, *all, borrow) : Lit(p, "null");
        p = Lit(p, ",\"notes\":[");
        PutOut(buf, static_cast<size_t>(p - buf));
        if (jsn->nte.len > 0)
            PutOut(jsn->nte.b, jsn->nte.len);
        p = PutLno(buf, "],\"limit\":", jsn->lim);
        p = PutKey(p, ",\"status\":", sts);
        p = Lit(p, "}\n");
        PutOut(buf, static_cast<size_t>(p - buf));
    }
    // Both buffers are freed and the Jsn is cleared, whether or not it was written.
    free(jsn->lst.b);
    free(jsn->nte.b);
    *jsn = Jsn{};
    return bad;
}
