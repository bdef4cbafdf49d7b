// makeicons: renders the program's scalable icon into the PNG sizes of the desktop icon theme.
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char** argv)
{
    // No screen is needed to draw into an image.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Arguments include the program name, so this needs an SVG path, an output directory and at
    // least one size.
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: makeicons ICON.svg OUTDIR SIZE...\n");
        return 2;
    }
    QSvgRenderer svg(args.at(1));
    if (!svg.isValid()) {
        std::fprintf(stderr, "makeicons: %s is not a valid SVG file\n", qPrintable(args.at(1)));
        return 1;
    }
    for (int i = 3; i < args.size(); ++i) {
        const int size = args.at(i).toInt();
        // toInt yields 0 for text that is not a number, so such an entry or a negative one stops
        // the run with code 2, keeping PNGs already written for earlier sizes.
        if (size <= 0)
            return 2;
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialized pixels, so it is cleared first.
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // With no target rectangle the drawing fills the whole size by size image.
        svg.render(&p);
        p.end();
        // For example, OUTDIR icons and size 48 give icons/48x48/apps.
        const QString dir = QDir(args.at(2)).filePath(QStringLiteral("%1x%1/apps").arg(size));
        // The result is not checked; a directory that cannot be made shows up as the save failure
        // below.
        QDir().mkpath(dir);
        if (!image.save(QDir(dir).filePath(QStringLiteral("korvane.png")))) {
            std::fprintf(stderr, "makeicons: cannot write into %s\n", qPrintable(dir));
            return 1;
        }
    }
    return 0;
}
