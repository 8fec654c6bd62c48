// The sample memos that fill a new user's memo folder are memo files like any
// the program writes: CP932 bytes, CR LF line ends, no byte-order mark.
#include "platform/cp932.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include <gtest/gtest.h>

namespace {

const QString sampleFolder = QStringLiteral(PIRUPO_SOURCE_DIR "/memo/");

std::vector<std::string> sampleNames()
{
    std::vector<std::string> names;
    for (const QString& name : QDir(sampleFolder).entryList(QDir::Files, QDir::Name))
        names.push_back(name.toStdString());
    return names;
}

class SampleMemo : public testing::TestWithParam<std::string> {
protected:
    QByteArray bytes() const
    {
        QFile f(sampleFolder + QString::fromStdString(GetParam()));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << GetParam();
        return f.readAll();
    }
};

TEST_P(SampleMemo, IsCp932WithCrLfAndNoByteOrderMark)
{
    const QByteArray b = bytes();
    ASSERT_FALSE(b.isEmpty());
    EXPECT_FALSE(b.startsWith("\xEF\xBB\xBF")) << "UTF-8 byte-order mark";
    EXPECT_FALSE(b.contains('\0'));
    for (qsizetype i = 0; i < b.size(); ++i) {
        if (b[i] == '\n') {
            EXPECT_TRUE(i > 0 && b[i - 1] == '\r') << "bare LF at byte " << i;
        } else if (b[i] == '\r') {
            EXPECT_TRUE(i + 1 < b.size() && b[i + 1] == '\n') << "bare CR at byte " << i;
        }
    }
    const QString text = cp932::decode(b);
    EXPECT_FALSE(text.contains(QChar::ReplacementCharacter)) << "bytes CP932 cannot read";
    EXPECT_EQ(cp932::encode(text), b) << "does not come back byte for byte";
    // Japanese text in UTF-8 also reads as CP932 (as other characters); a memo
    // in CP932 with Japanese in it is no valid UTF-8.
    const bool ascii = std::all_of(b.begin(), b.end(), [](char c) { return (c & 0x80) == 0; });
    if (!ascii) {
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString asUtf8 = utf8.decode(b);
        EXPECT_TRUE(utf8.hasError()) << "UTF-8, not CP932";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryFile, SampleMemo, testing::ValuesIn(sampleNames()),
                         [](const testing::TestParamInfo<std::string>& i) {
                             std::string name = i.param;
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

} // namespace
