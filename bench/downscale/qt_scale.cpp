// pivra-bench-qtscale IN OUT MAX
//
// The naive down-scale, for comparison: decode the whole picture with Qt (turned upright by its
// EXIF orientation), QImage::scaled with smooth transformation, save at quality 90.

#include <QImage>
#include <QImageReader>
#include <QString>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s IN OUT MAX\n", argv[0]);
        return 2;
    }
    const int max = std::atoi(argv[3]);
    QImageReader::setAllocationLimit(0); // a 45 MP picture needs more than the default 128 MB
    QImageReader reader(QString::fromLocal8Bit(argv[1]));
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull()) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const QImage scaled =
        (image.width() > max || image.height() > max)
            ? image.scaled(max, max, Qt::KeepAspectRatio, Qt::SmoothTransformation)
            : image;
    return scaled.save(QString::fromLocal8Bit(argv[2]), "JPEG", 90) ? 0 : 1;
}
