/*
 * Tests the description tools in two groups. The first is the pure text helpers of DescToolsCore:
 * find and replace, line deletion, parsing of translation and spell-check answers, language codes,
 * whole-word replacement and type-ahead. The second is the requests TDescToolsThread sends for
 * translation and spell checking. One RecordingServer member serves every slot. init resets it and
 * points the static Settings base URLs at it, so requests land under /tr/ and /spellcheck/script/.
 * The run helper starts one thread call and waits up to ten seconds for its handler, after which a
 * slot inspects srv.last().
 */
#include <QtTest>

#include <QUrl>

#include "maps/DescToolsCore.h"
#include "maps/DescToolsThread.h"
#include "support/RecordingServer.h"

using namespace DescTools;

namespace {
// One form decoding ("+" is a blank), as a server reads a field.
QString decoded(QByteArray v) { return QString::fromUtf8(QByteArray::fromPercentEncoding(v.replace('+', ' '))); }
} // namespace

class TestDescTools : public QObject {
    Q_OBJECT
    RecordingServer srv;

    template <class Op>
    void run(Op op) {
        // The handler writes this local flag by reference, so run must not return before the wait
        // below has seen it set.
        bool done = false;
        auto* t = new TDescToolsThread([&done](TWorkerThread*) { done = true; }, nullptr);
        op(t);
        QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
    }

private slots:
    void init() {
        // QtTest runs init before every slot. Settings is a static member, so the URLs, customer
        // id and proxy written here are shared by every TDescToolsThread.
        srv.reset();
        TDescToolsThread::Settings.TranslateBaseUrl = srv.baseUrl(QStringLiteral("tr/"));
        TDescToolsThread::Settings.SpellBaseUrl = srv.baseUrl(QStringLiteral("spellcheck/script/"));
        TDescToolsThread::Settings.SpellCustomerId = QStringLiteral("CUST1");
        TDescToolsThread::Settings.SpellProxyUrl = QStringLiteral("http://proxy.test/p.html");
    }

    // "ab" in "abcab": 1-2, then 4-5, then round to 1-2 again.
    void findNext() {
        const QString text = QStringLiteral("abcab");
        bool wrapped = true;
        // The third and fourth arguments act as the start and length of the current match. From
        // (0, 0) "ab" is found at 0; from (0, 2) it is found at 3; from (3, 2) the search wraps to
        // 0 and sets wrapped.
        QCOMPARE(FindNextIn(text, "ab", 0, 0, &wrapped), 0);
        QVERIFY(!wrapped);
        QCOMPARE(FindNextIn(text, "ab", 0, 2), 3);
        QCOMPARE(FindNextIn(text, "ab", 3, 2, &wrapped), 0);
        QVERIFY(wrapped);
        // one letter moves on every press; case matters; absent text is -1
        QCOMPARE(FindNextIn(text, "b", 1, 1), 4);
        QCOMPARE(FindNextIn(text, "AB", 0, 0), -1);
        QCOMPARE(FindNextIn(text, "", 0, 0), -1);
        // backwards: from the second "ab" to the first, then round to the last
        QCOMPARE(FindPrevIn(text, "ab", 3), 0);
        QCOMPARE(FindPrevIn(text, "ab", 0, &wrapped), 3);
        QVERIFY(wrapped);
    }

    void replaceAll_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("with");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("count");
        // Matching ignores case, so all three spellings are replaced and the count is 3.
        QTest::newRow("any case") << "Ana, ana si ANA." << "Ana" << "Maria" << "Maria, Maria si Maria." << 3;
        // Inserted text is not searched again, so "ana" with "a" replaced by "aa" gives "aanaa"
        // and a count of 2.
        QTest::newRow("replacement holds the text") << "ana" << "a" << "aa" << "aanaa" << 2;
        // An empty search returns the text unchanged with a count of 0.
        QTest::newRow("empty search") << "Ana" << "" << "x" << "Ana" << 0;
    }
    void replaceAll() {
        QFETCH(QString, text);
        QFETCH(QString, what);
        QFETCH(QString, with);
        QFETCH(QString, result);
        QFETCH(int, count);
        // n starts at -1 so the test can see the count is written even when it is 0.
        int n = -1;
        QCOMPARE(ReplaceAllIgnoreCase(text, what, with, &n), result);
        QCOMPARE(n, count);
    }

    void deleteLine_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("newCaret");
        const QString five = QStringLiteral("one\ntwo\nthree\nfour\nfive");
        // "three" starts at offset 8, so caret 10 removes that line, and the caret moves to 8, now
        // the start of "four".
        QTest::newRow("third of five") << five << 10 << "one\ntwo\nfour\nfive" << 8;
        QTest::newRow("first") << five << 0 << "two\nthree\nfour\nfive" << 0;
        // The caret at the end (23) removes "five" with the newline before it. The caret lands at
        // 14, the start of "four", after "one\ntwo\nthree\n".
        QTest::newRow("last") << five << int(five.size()) << "one\ntwo\nthree\nfour" << 14;
        // Deleting the only line leaves an empty text with the caret at 0.
        QTest::newRow("only line") << "solo" << 2 << "" << 0;
    }
    void deleteLine() {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(QString, result);
        QFETCH(int, newCaret);
        int at = -1;
        QCOMPARE(DeleteLineAt(text, caret, &at), result);
        QCOMPARE(at, newCaret);
    }

    void translationAnswer_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("text");
        // The answer is a nested array of segments, and the result is the segments' first items
        // joined: "Hello " plus "world".
        QTest::newRow("two segments") << R"([[["Hello ","Salut ",null,null,1],["world","lume",null,null,1]],null,"ro"])"
                                      << true << "Hello world";
        // Empty array slots such as ",," are not valid JSON, yet the answer still parses. Commas
        // inside a quoted string must stay, as the next row shows.
        QTest::newRow("empty elements") << R"([[["Hello ","Salut ",,,1],["world","lume",,,,1]],,"ro",,[,]])" << true
                                        << "Hello world";
        QTest::newRow("commas inside text kept") << R"([[["a,,b ,,, c","x",,,1]],,"ro"])" << true << "a,,b ,,, c";
        QTest::newRow("empty body") << "" << false << "";
        QTest::newRow("html error page") << "<html>503</html>" << false << "";
        QTest::newRow("object") << R"({"error":"quota"})" << false << "";
        QTest::newRow("no segments") << "[null]" << false << "";
    }
    void translationAnswer() {
        QFETCH(QString, answer);
        QFETCH(bool, ok);
        QFETCH(QString, text);
        // ParseTranslation returns an optional, which is empty for a body that is empty, HTML, an
        // object, or an array with no segments.
        const auto r = ParseTranslation(answer);
        QCOMPARE(r.has_value(), ok);
        if (ok) QCOMPARE(*r, text);
    }

    void languageCode() {
        const QStringList codes{"af", "ro", "en"};
        // With detection on, the code is "auto" for any index shown here, even -1. With it off,
        // the index selects from the list, and -1 or an empty list gives an empty string.
        QCOMPARE(LanguageCode(codes, 1, true), QStringLiteral("auto"));
        QCOMPARE(LanguageCode(codes, -1, true), QStringLiteral("auto"));
        QCOMPARE(LanguageCode(codes, 1, false), QStringLiteral("ro"));
        QCOMPARE(LanguageCode(codes, -1, false), QString());
        QCOMPARE(LanguageCode({}, 0, false), QString());
    }

    void translateWire_data() {
        QTest::addColumn<bool>("detect");
        QTest::addColumn<QByteArray>("sl");
        QTest::newRow("detection on") << true << QByteArray("auto");
        QTest::newRow("detection off") << false << QByteArray("ro");
    }
    void translateWire() {
        QFETCH(bool, detect);
        QFETCH(QByteArray, sl);
        // Index 1 of {af, ro} is "ro"; with detection on, the source becomes "auto".
        const QString src = LanguageCode({"af", "ro"}, 1, detect);
        run([&](TDescToolsThread* t) { t->TranslateText(src, "en", "plugdesc", QString::fromUtf8("Ana & é b")); });
        const RecordedRequest& r = srv.last();
        QCOMPARE(r.method, QByteArray("GET"));
        QCOMPARE(r.path, QByteArray("/tr/translate_a/single"));
        // sl appears twice in the query; only the second one, at position 2, is checked for the
        // source code.
        QCOMPARE(r.queryNames(), (QList<QByteArray>{"client", "sl", "sl", "tl", "dt", "ie", "oe", "multires", "otf",
                                                    "pc", "trs", "ssel", "tsel", "kc", "q"}));
        const auto f = r.queryFields();
        QCOMPARE(f.at(0).second, QByteArray("gtx"));
        QCOMPARE(f.at(2).second, sl);
        QCOMPARE(f.at(3).second, QByteArray("en"));
        QCOMPARE(f.at(4).second, QByteArray("t"));
        QCOMPARE(f.at(13).second, QByteArray("1"));
        // The text is encoded once: blanks become '+', '&' becomes %26 and 'é' becomes %C3%A9.
        QCOMPARE(f.at(14).second, QByteArray("Ana+%26+%C3%A9+b"));
        QCOMPARE(r.header("User-Agent"), QByteArray(DescTools::TranslateUserAgent));
        // These requests carry a fixed User-Agent and no token header.
        QCOMPARE(r.header("token"), QByteArray());
    }

    void spellWire() {
        run([](TDescToolsThread* t) { t->SpellCheck(QStringLiteral("Casa mea")); });
        const RecordedRequest& a = srv.last();
        QCOMPARE(a.method, QByteArray("POST"));
        QCOMPARE(a.path, QByteArray("/spellcheck/script/ssrv.cgi"));
        QCOMPARE(a.formNames(), (QList<QByteArray>{"slang", "text", "cmd", "trg_url", "trg_wnd", "txt_ctrl", "svc_time",
                                                   "customerid", "schema_url", "schema", "spp_langs", "hide",
                                                   "ssrv_host", "cust_dic_ids", "settings", "relaxedDomain"}));
        const auto fa = a.formFields();
        QCOMPARE(fa.at(0).second, QByteArray("ro_RO"));
        QCOMPARE(decoded(fa.at(1).second), QStringLiteral("Casa mea"));
        QCOMPARE(fa.at(2).second, QByteArray("spell"));
        // trg_url carries the SpellProxyUrl set in init, and customerid at position 7 carries
        // CUST1.
        QCOMPARE(decoded(fa.at(3).second), QStringLiteral("http://proxy.test/p.html"));
        QCOMPARE(fa.at(7).second, QByteArray("CUST1"));
        // The settings field at position 14 decodes to "sproxy=0".
        QCOMPARE(decoded(fa.at(14).second), QStringLiteral("sproxy=0"));

        // The suggest request puts cmd spellsuggestall at position 3 and the session id S42 at
        // position 8.
        run([](TDescToolsThread* t) { t->SpellSuggest(QStringLiteral("S42"), QStringLiteral("Casa")); });
        const RecordedRequest& b = srv.last();
        QCOMPARE(b.formNames(), (QList<QByteArray>{"slang", "intlang", "text", "cmd", "customerid", "schema_url",
                                                   "schema", "spp_langs", "sessionid", "ssrv_host", "cust_dic_ids",
                                                   "relaxedDomain"}));
        QCOMPARE(b.formFields().at(3).second, QByteArray("spellsuggestall"));
        QCOMPARE(b.formFields().at(8).second, QByteArray("S42"));
    }

    void spellAnswers() {
        // The session id is found in callback-wrapped JSON, as a number returned as text, and in a
        // script literal with an unquoted key and single quotes. With no id, the result is empty.
        QCOMPARE(ParseSessionId(R"(sp_cb({"sessionid":"ab12-x","result":[]}))"), QStringLiteral("ab12-x"));
        QCOMPARE(ParseSessionId(R"({"sessionid":77})"), QStringLiteral("77"));
        QCOMPARE(ParseSessionId("var r = {sessionid: 'q9'};"), QStringLiteral("q9"));
        QCOMPARE(ParseSessionId("{}"), QString());

        const auto m = ParseSuggestions(
            R"(cb([{"word":"csa","suggestions":["casa","cas"]},{"word":"mae","suggestions":[]},{"word":"csa","suggestions":["x"]}]))");
        // The second "csa" entry is dropped, so only the first entry for a word is kept, while
        // "mae" with no suggestions stays.
        QCOMPARE(m.size(), 2);
        QCOMPARE(m.at(0).Word, QStringLiteral("csa"));
        QCOMPARE(m.at(0).Suggestions, (QStringList{"casa", "cas"}));
        QCOMPARE(m.at(1).Suggestions, QStringList());
        // Suggestions nested under result.misspelled are read too, and text that cannot be parsed
        // gives an empty list.
        QCOMPARE(ParseSuggestions(R"({"result":{"misspelled":[{"word":"a","suggestions":["b"]}]}})").size(), 1);
        QVERIFY(ParseSuggestions("garbage").isEmpty());
    }

    void replaceWord() {
        int n = 0;
        // Only whole words are replaced: "csax" stays as it is, and the count is 2.
        QCOMPARE(ReplaceWord(QStringLiteral("csa, csa mea; csax"), "csa", "casa", &n),
                 QStringLiteral("casa, casa mea; csax"));
        QCOMPARE(n, 2);
        // Letters with diacritics are not folded: "ță" stays, while the separate "ța" is replaced.
        QCOMPARE(ReplaceWord(QString::fromUtf8("ță ța"), QString::fromUtf8("ța"), "x"), QString::fromUtf8("ță x"));
    }

    void typeAhead() {
        const QStringList items{"Afrikaans", "Albanian", "Bulgarian"};
        // Matching ignores case and starts after the current index. With no later match, the index
        // stays put: 'a' from 1 stays at 1, and 'z' from 2 stays at 2.
        QCOMPARE(TypeAhead(items, -1, 'a'), 0);
        QCOMPARE(TypeAhead(items, 0, 'a'), 1);
        QCOMPARE(TypeAhead(items, 1, 'a'), 1);
        QCOMPARE(TypeAhead(items, 1, 'b'), 2);
        QCOMPARE(TypeAhead(items, 2, 'z'), 2);
    }
};

QTEST_GUILESS_MAIN(TestDescTools)
#include "tst_desctools.moc"
