// The strict reader that every record decodes through: its accessors, on every key of every
// object of any document, read a value or throw one of the reader's two decoding errors, nothing
// else. Each key gets two accessors picked by a hash of the input (every throw captures a stack
// trace, which is slow under the sanitizers; calling all of them on every key made runs 20 times
// slower), so mutations of one input try them all.

#include "FuzzTarget.h"

#include "data/api/JsonReader.h"

#include <QJsonDocument>

#include <cmath>
#include <iterator>

using namespace pivra;

namespace {

constexpr int kMaxDepth = 8;
constexpr int kAccessorsPerKey = 2;
constexpr qint64 kLargestExactInteger = qint64(1) << 53;

bool exact(qint64 v)
{
    return v <= kLargestExactInteger && v >= -kLargestExactInteger;
}

using Accessor = void (*)(const JsonReader &r, const QString &key);

const Accessor kAccessors[] = {
    [](const JsonReader &r, const QString &k) { (void)r.optString(k); },
    [](const JsonReader &r, const QString &k) { (void)r.requireString(k); },
    [](const JsonReader &r, const QString &k) { (void)r.boolean(k, true); },
    [](const JsonReader &r, const QString &k) {
        if (const auto v = r.optInt(k)) {
            PIVRA_FUZZ_CHECK(exact(*v));
        }
    },
    [](const JsonReader &r, const QString &k) { PIVRA_FUZZ_CHECK(exact(r.requireInt(k))); },
    [](const JsonReader &r, const QString &k) { (void)r.number(k, 1.5); },
    [](const JsonReader &r, const QString &k) { (void)r.optDecimal(k); },
    [](const JsonReader &r, const QString &k) {
        if (const auto id = r.optId(k)) {
            PIVRA_FUZZ_CHECK(!r.value(k).isDouble() || !id->isEmpty());
        }
    },
    [](const JsonReader &r, const QString &k) { (void)r.optDate(k); },
    [](const JsonReader &r, const QString &k) { (void)r.optDateTime(k); },
    [](const JsonReader &r, const QString &k) { (void)r.optObject(k); },
    [](const JsonReader &r, const QString &k) { (void)r.optArray(k); },
    [](const JsonReader &r, const QString &k) { (void)r.stringList(k); },
    [](const JsonReader &r, const QString &k) {
        for (const qint64 v : r.intList(k)) {
            PIVRA_FUZZ_CHECK(exact(v));
        }
    },
    [](const JsonReader &r, const QString &k) {
        (void)r.list<QJsonObject>(
            k, +[](const QJsonObject &o) { return o; });
    },
    [](const JsonReader &r, const QString &k) {
        (void)r.optRecord<QJsonObject>(
            k, +[](const QJsonObject &o) { return o; });
    },
};

void attempt(Accessor read, const JsonReader &r, const QString &key)
{
    try {
        read(r, key);
    } catch (const JsonTypeError &) {
    } catch (const JsonFormatError &) {
    }
}

class Walker
{
public:
    explicit Walker(uint64_t seed)
        : next_(seed)
    {}

    void readObject(const QJsonObject &object, int depth)
    {
        const JsonReader r(object);
        QStringList keys = object.keys();
        keys << QStringLiteral("absent");
        for (const QString &key : keys) {
            (void)r.has(key);
            for (int i = 0; i < kAccessorsPerKey; ++i) {
                attempt(kAccessors[next_++ % std::size(kAccessors)], r, key);
            }
            readNested(object.value(key), depth);
        }
    }

    void readNested(const QJsonValue &value, int depth)
    {
        if (depth >= kMaxDepth) {
            return;
        }
        if (value.isObject()) {
            readObject(value.toObject(), depth + 1);
        } else if (value.isArray()) {
            for (const QJsonValue &element : value.toArray()) {
                readNested(element, depth + 1);
            }
        }
    }

private:
    uint64_t next_;
};

} // namespace

PIVRA_FUZZ_TARGET(json_reader)
{
    uint64_t seed = 1469598103934665603ull;
    for (size_t i = 0; i < size; ++i) {
        seed = (seed ^ data[i]) * 1099511628211ull;
    }
    const QJsonDocument document = QJsonDocument::fromJson(
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));
    Walker walker(seed);
    if (document.isObject()) {
        walker.readObject(document.object(), 0);
    } else if (document.isArray()) {
        walker.readNested(document.array(), 0);
    }
}
