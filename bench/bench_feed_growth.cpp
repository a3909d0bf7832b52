// A growing feed scrolled to its end at 250, 1000, 4000 and 8000 articles: what adding one page of 15 costs
// at that length (the work the page step does once its pause is over: the new items laid out, the page
// relaid, the visible part painted), and what each shown article holds in memory, large blocks (which
// glibc maps on their own, outside the heap's arena) counted too.
//
// The painted list (StoryFeedView) is measured against the obvious alternative as the baseline in the
// same run: one StoryRow widget per article in a QVBoxLayout. The curve is the point: a page step of the
// painted list grows with the page, the baseline's with the whole list.

#include "bench_table.h"
#include "widget_bench.h"

#include "core/widgets/feed_loading_indicator.h"
#include "core/widgets/story_feed_view.h"
#include "core/widgets/story_row.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <malloc.h>
#include <unistd.h>

#include <memory>

namespace {

constexpr int kPage = 15;
constexpr int kLong = 8000; // the longest list measured

const QStringList &covers()
{
    static const QStringList names{"ai.jpg",     "books.jpg", "business.jpg", "city.jpg",     "culture.jpg",
                                   "globe.jpg",  "hiking.jpg", "interior.jpg", "lake.jpg",     "meeting.jpg",
                                   "ocean.jpg",  "skyline.jpg", "space.jpg",   "sports.jpg",   "train.jpg",
                                   "travel.jpg"};
    return names;
}

// 1015 articles in two languages, titles and summaries of realistic length, categories and covers spread.
const QList<NewsArticle> &feed()
{
    static const QList<NewsArticle> list = [] {
        QList<NewsArticle> out;
        const QDateTime now = QDateTime::currentDateTime();
        const QList<NewsCategory> &categories = NewsCategory::values();
        for (int i = 0; i < kLong + kPage; ++i) {
            NewsArticle::Fields f;
            f.id = QStringLiteral("story-%1").arg(i);
            f.category = categories.at(1 + i % (categories.size() - 1));
            f.coverAsset = covers().at(i % covers().size());
            f.publishedAt = now.addSecs(-137 * i);
            f.source = QStringLiteral("Source %1").arg(i % 40);
            f.views = i * 37 % 20000;
            const ArticleText en{QStringLiteral("Headline number %1: what the day's talks mean for the region").arg(i),
                                 std::nullopt,
                                 QStringLiteral("A summary of story %1 in a sentence or two, long enough to wrap onto "
                                                "a second line in the list.")
                                     .arg(i),
                                 {QStringLiteral("First paragraph."), QStringLiteral("Second paragraph.")},
                                 {QStringLiteral("World")}};
            f.texts.append({QStringLiteral("en"), en});
            f.texts.append({QStringLiteral("zh-CN"), en});
            out.append(NewsArticle(std::move(f)));
        }
        return out;
    }();
    return list;
}

double residentMiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

// The heap in use plus the blocks mapped on their own (pictures, long arrays).
size_t heapInUse()
{
    malloc_trim(0);
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

size_t mappedBlocks()
{
    return mallinfo2().hblks;
}

// The search screen's shape: one scroll area holding the list and the loading indicator.
struct Screen {
    std::unique_ptr<QScrollArea> area = std::make_unique<QScrollArea>();
    QWidget *content = new QWidget;
    QVBoxLayout *column = new QVBoxLayout(content);

    Screen()
    {
        area->setWidgetResizable(true);
        area->setWidget(content);
        area->resize(1440, 940);
    }
    void settle(bool toEnd)
    {
        QCoreApplication::processEvents();
        if (toEnd)
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
        content->update();
        area->viewport()->repaint(QRect(0, 0, 1, 1));
    }
};

struct PaintedList : Screen {
    StoryFeedView *view = new StoryFeedView;
    explicit PaintedList(bool grid)
    {
        if (grid) {
            StoryFeedGrid spec;
            spec.columns = 3;
            spec.cellHeight = 326;
            spec.card = StoryCard::Spec{true, 166.0, false};
            view->setGrid(spec);
        } else {
            StoryFeedRows spec;
            spec.row = StoryRow::Spec{132, true, QStringLiteral("day")};
            spec.trailingIcon = QStringLiteral("chevron_right");
            view->setRows(spec);
        }
        column->addWidget(view);
        column->addWidget(new FeedLoadingIndicator(QStringLiteral("Loading…")));
        area->show();
    }
    void show(int count) { view->setArticles(feed().mid(0, count)); }
};

struct WidgetList : Screen {
    QList<StoryRow *> rows;
    WidgetList()
    {
        column->setSpacing(0);
        area->show();
    }
    void show(int count)
    {
        while (rows.size() > count)
            delete rows.takeLast();
        while (rows.size() < count) {
            auto *row = new StoryRow(feed().at(rows.size()), StoryRow::Spec{132, true, QStringLiteral("day")});
            column->addWidget(row);
            rows.append(row);
        }
    }
};

// The next frame, now: what has been marked for repainting is painted and flushed, as the window's
// update request would do a few milliseconds later. (A synchronous repaint of one pixel paints every
// region marked dirty before it.)
void frame(Screen &screen)
{
    screen.area->viewport()->repaint(QRect(0, 0, 1, 1));
}

// A frame that repaints everything in view, as scrolling by a whole screen does.
void fullFrame(Screen &screen)
{
    screen.content->update();
    frame(screen);
}

// Shows the first page, then `count` articles scrolled to the end, and reports the memory each shown
// article added after the first page. (Growing page by page to 8000 would take the baseline minutes
// of relayouts before anything is measured; the end state is the same.)
template <typename List>
void growTo(List &list, int count, benchmark::State &state)
{
    list.show(kPage);
    list.settle(true);
    const size_t firstPage = heapInUse();
    const size_t firstBlocks = mappedBlocks();
    list.show(count);
    list.settle(true);
    const size_t atEnd = heapInUse();
    state.counters["KiBPerItem"] = double(atEnd > firstPage ? atEnd - firstPage : 0) / 1024.0 / (count - kPage);
    state.counters["mappedBlocks"] = double(mappedBlocks()) - double(firstBlocks);
    // The whole process, pictures and their caches included (shared by every item, bounded by the caches).
    state.counters["rssMiB"] = residentMiB();
}

template <typename List>
void addPageAtEnd(List &list, int count, benchmark::State &state)
{
    // Where the time goes: the items, the page's layout, the paint of what is in view.
    qint64 itemsNs = 0, layoutNs = 0, paintNs = 0;
    QElapsedTimer clock;
    for (auto _ : state) {
        state.PauseTiming();
        list.show(count - kPage);
        list.settle(true);
        state.ResumeTiming();
        // The page step: the next 15 shown, the page relaid and the visible part painted.
        clock.start();
        list.show(count);
        itemsNs += clock.nsecsElapsed();
        clock.start();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        layoutNs += clock.nsecsElapsed();
        clock.start();
        frame(list);
        paintNs += clock.nsecsElapsed();
    }
    const double n = double(state.iterations()) * 1e6;
    state.counters["itemsMs"] = double(itemsNs) / n;
    state.counters["layoutMs"] = double(layoutNs) / n;
    state.counters["paintMs"] = double(paintNs) / n;
}

void BM_PaintedRows_AddPage(benchmark::State &state)
{
    PaintedList list(false);
    growTo(list, int(state.range(0)), state);
    addPageAtEnd(list, int(state.range(0)), state);
}
BENCHMARK(BM_PaintedRows_AddPage)->Arg(250)->Arg(1000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond);

void BM_PaintedGrid_AddPage(benchmark::State &state)
{
    PaintedList list(true);
    growTo(list, int(state.range(0)), state);
    addPageAtEnd(list, int(state.range(0)), state);
}
BENCHMARK(BM_PaintedGrid_AddPage)->Arg(250)->Arg(1000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond);

// Baseline: a widget per row.
void BM_WidgetRows_AddPage(benchmark::State &state)
{
    WidgetList list;
    growTo(list, int(state.range(0)), state);
    addPageAtEnd(list, int(state.range(0)), state);
}
BENCHMARK(BM_WidgetRows_AddPage)->Arg(250)->Arg(1000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond)->Iterations(10);

// Baseline for the frame: the same window repainting a viewport with nothing in it.
void BM_EmptyFrame(benchmark::State &state)
{
    Screen screen;
    screen.area->show();
    screen.settle(false);
    for (auto _ : state)
        fullFrame(screen);
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond);

// The same window repainting what the long painted list shows, without any change to the list.
void BM_PaintedGrid_RepaintAt1000(benchmark::State &state)
{
    PaintedList list(true);
    growTo(list, 1000, state);
    for (auto _ : state)
        fullFrame(list);
}
BENCHMARK(BM_PaintedGrid_RepaintAt1000)->Unit(benchmark::kMillisecond);

// The first page on an empty screen, for scale.
void BM_PaintedRows_FirstPage(benchmark::State &state)
{
    PaintedList list(false);
    for (auto _ : state) {
        state.PauseTiming();
        list.show(0);
        list.settle(false);
        state.ResumeTiming();
        list.show(kPage);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        frame(list);
    }
}
BENCHMARK(BM_PaintedRows_FirstPage)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    probe::WidgetBenchProcess process(argc, argv);
    feed();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    probe::KeepingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    for (const char *count : {"250", "1000", "4000", "8000"}) {
        const std::string painted = std::string("BM_PaintedRows_AddPage/") + count;
        const std::string widgets = std::string("BM_WidgetRows_AddPage/") + count;
        if (!reporter.find(painted))
            continue;
        probe::tableRow(QStringLiteral("feed page step at %1 items (painted rows)").arg(QLatin1String(count)),
                        probe::msText(reporter.ns(painted)) +
                            QStringLiteral(", %1 KiB/item").arg(reporter.counter(painted, "KiBPerItem"), 0, 'f', 2),
                        QStringLiteral("widget rows ") + probe::msText(reporter.ns(widgets)) +
                            QStringLiteral(", %1 KiB/item").arg(reporter.counter(widgets, "KiBPerItem"), 0, 'f', 2),
                        probe::ratioText(reporter.ns(painted), reporter.ns(widgets)), QStringLiteral("(reported)"));
    }
    return 0;
}
