/*
 * Tests the CP932 codec in four ways. It pins the mappings on which converters disagree, and
 * checks that characters it cannot hold become question marks and clear a lossless flag. Damaged
 * bytes must decode to replacement characters without disturbing their neighbours, and a large
 * text must round trip. The codec is also compared exhaustively, and then on random mixtures, with
 * a reference converter built on the C library. Encoding and decoding are tested as a pair: each
 * pinned row encodes a text and then decodes the resulting bytes.
 */
#include "platform/cp932.h"
#include "support/cp932_iconv_reference.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// back differs from text where two characters encode to the same bytes. Decoding can return only
// one of them, so those rows do not round trip to their input.
struct MappingCase {
    const char* name;
    const char16_t* text;
    QByteArray bytes;       // what encode gives
    const char16_t* back;   // what decoding those bytes gives
};

class Cp932Mapping : public testing::TestWithParam<MappingCase> {};

// Characters that converters map differently are pinned here, so a change of
// converter cannot silently change what memo files hold.
TEST_P(Cp932Mapping, EncodesAndDecodesAsPinned)
{
    const MappingCase& c = GetParam();
    // Starting at false means the check below proves that encode sets the flag, rather than merely
    // leaving it alone.
    bool lossless = false;
    EXPECT_EQ(cp932::encode(QString::fromUtf16(c.text), &lossless), c.bytes);
    EXPECT_TRUE(lossless);
    EXPECT_EQ(cp932::decode(c.bytes), QString::fromUtf16(c.back));
}

INSTANTIATE_TEST_SUITE_P(
    Table, Cp932Mapping,
    testing::Values(
        MappingCase{"ascii", u"abc 123", QByteArray("abc 123"), u"abc 123"},
        MappingCase{"kana", u"ぴるぽメモ", QByteArray("\x82\xd2\x82\xe9\x82\xdb\x83\x81\x83\x82"), u"ぴるぽメモ"},
        MappingCase{"product", u"ぴるぽメモ Ⅲ", QByteArray("\x82\xd2\x82\xe9\x82\xdb\x83\x81\x83\x82\x20\x87\x56"), u"ぴるぽメモ Ⅲ"},
        MappingCase{"halfwidth kana", u"ｱｲｳ", QByteArray("\xb1\xb2\xb3"), u"ｱｲｳ"},
        MappingCase{"em dash", u"\u2014", QByteArray("\x81\x5c"), u"\u2015"},
        MappingCase{"horizontal bar", u"\u2015", QByteArray("\x81\x5c"), u"\u2015"},
        MappingCase{"wave dash", u"\u301c", QByteArray("\x81\x60"), u"\uff5e"},
        MappingCase{"fullwidth tilde", u"\uff5e", QByteArray("\x81\x60"), u"\uff5e"},
        MappingCase{"yen sign", u"\u00a5", QByteArray("\x5c"), u"\\"},
        MappingCase{"backslash", u"\\", QByteArray("\x5c"), u"\\"},
        MappingCase{"minus", u"\u2212", QByteArray("\x81\x7c"), u"\uff0d"},
        MappingCase{"NEC circled", u"①㈱", QByteArray("\x87\x40\x87\x8a"), u"①㈱"}),
    [](const testing::TestParamInfo<MappingCase>& p) {
        // Parameter names containing spaces are rejected by the test framework, so "NEC circled"
        // becomes "NEC_circled".
        std::string n = p.param.name;
        for (char& ch : n)
            if (ch == ' ')
                ch = '_';
        return n;
    });

TEST(Cp932, UnencodableCharactersBecomeQuestionMarksAndAreReported)
{
    // Starting at true means the later check proves that encode clears the flag.
    bool lossless = true;
    // A supplementary character counts as one character, not two.
    EXPECT_EQ(cp932::encode(QString::fromUtf16(u"a\U00020BB7é😀b"), &lossless), QByteArray("a???b"));
    EXPECT_FALSE(lossless);
    EXPECT_FALSE(cp932::canEncode(QStringLiteral("é")));
    EXPECT_TRUE(cp932::canEncode(QStringLiteral("漢字かなカナ")));
    // Only the unencodable character is replaced. The characters on either side are kept as they
    // were.
    EXPECT_EQ(cp932::representable(QString::fromUtf16(u"漢é字")), QString::fromUtf16(u"漢?字"));
}

TEST(Cp932, InvalidBytesDecodeToReplacementCharactersWithoutLosingTheRest)
{
    // 0x81 followed by a byte that cannot trail, a lone lead byte at the end.
    const QString text = cp932::decode(QByteArray("A\x81\x20" "B\x82", 5));
    EXPECT_EQ(text, QString::fromUtf16(u"A\ufffd B\ufffd"));
}

TEST(Cp932, LargeTextsRoundTrip)
{
    QString text;
    // At roughly seven to eight characters per line, this builds a text of about 150 thousand
    // characters.
    for (int i = 0; i < 20000; ++i)
        text += QStringLiteral("メモ%1\n").arg(i);
    EXPECT_EQ(cp932::decode(cp932::encode(text)), text);
}

} // namespace

TEST(Cp932, HalfASurrogatePairIsOneUnholdableCharacterAndTakesNothingWithIt)
{
    bool lossless = true;
    // A high surrogate without its low half. The CR LF after it must not be taken as the missing
    // half of the pair.
    const QString text = QString(QChar(0xD83D)) + QStringLiteral("\r\nA");
    EXPECT_EQ(cp932::encode(text, &lossless), QByteArray("?\r\nA"));
    EXPECT_FALSE(lossless);
}

// The codec's tables come from the C library's converter; they must convert
// exactly as it does: every byte, every pair after a lead byte, every character
// of the basic plane, and random mixtures with damage and surrogates.
TEST(Cp932, ConvertsExactlyAsTheCLibrarysConverter)
{
    // Every single byte is tried, then every pair of bytes followed by 'a' (65,536 pairs). A
    // decoder that swallows or drops the byte after a pair shows up as a mismatch.
    for (int b = 0; b < 256; ++b) {
        const QByteArray one(1, static_cast<char>(b));
        ASSERT_EQ(cp932::decode(one), cp932ref::decode(one)) << "byte " << b;
        for (int t = 0; t < 256; ++t) {
            const QByteArray pair = one + static_cast<char>(t) + 'a';
            ASSERT_EQ(cp932::decode(pair), cp932ref::decode(pair)) << "bytes " << b << ' ' << t;
        }
    }
    // Every UTF-16 code unit, lone surrogates included, is followed by 'a' so that consuming the
    // next character would be caught. Both the bytes and the lossless flag must match the
    // reference.
    for (unsigned c = 0; c < 0x10000; ++c) {
        const QString text = QString(QChar(static_cast<char16_t>(c))) + QLatin1Char('a');
        bool lossless = true, referenceLossless = true;
        ASSERT_EQ(cp932::encode(text, &lossless), cp932ref::encode(text, &referenceLossless)) << "U+" << c;
        ASSERT_EQ(lossless, referenceLossless) << "U+" << c;
    }
    // A fixed seed makes every failing input reproducible.
    std::mt19937 random(932);
    for (int round = 0; round < 2000; ++round) {
        // Lengths run from 0 to 63 bytes.
        QByteArray bytes(static_cast<qsizetype>(random() % 64), '\0');
        for (char& b : bytes)
            b = static_cast<char>(random() % 4 == 0 ? 0x81 + random() % 0x7C : random() % 256);
        // The input is printed in hex on failure, so it can be replayed exactly.
        ASSERT_EQ(cp932::decode(bytes), cp932ref::decode(bytes)) << bytes.toHex().constData();
        QString text;
        // Each text has up to 31 characters. An eighth are lone surrogates, an eighth emoji pairs,
        // and the rest any code unit, which may also be a surrogate.
        for (int i = static_cast<int>(random() % 32); i > 0; --i) {
            const unsigned pick = random() % 8;
            if (pick == 0)
                text += QChar(static_cast<char16_t>(0xD800 + random() % 0x800));   // any surrogate, alone
            else if (pick == 1)
                text += QString::fromUcs4(U"\U0001F600");
            else
                text += QChar(static_cast<char16_t>(random() % 0x10000));
        }
        bool lossless = true, referenceLossless = true;
        ASSERT_EQ(cp932::encode(text, &lossless), cp932ref::encode(text, &referenceLossless));
        ASSERT_EQ(lossless, referenceLossless);
    }
}
