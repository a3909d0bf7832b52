// What the first interface text costs (reading every table) against the texts after it.

#include "core/l10n/l10n.h"
#include "core/l10n/l10n_tables.h"

#include <benchmark/benchmark.h>

namespace {

// The very first call in this process, load included, for comparison with BM_L10nLookup.
void BM_L10nFirstCall(benchmark::State &state) {
    static bool measured = false;
    for (auto _ : state) {
        if (measured) {
            state.SkipWithError("the first call happens once per process; see BM_L10nLoadTables");
            break;
        }
        measured = true;
        benchmark::DoNotOptimize(L10n(QStringLiteral("en")).t(QStringLiteral("navHome")));
    }
}
// Registered first so that it runs before anything else touches the tables.
BENCHMARK(BM_L10nFirstCall)->Iterations(1)->Unit(benchmark::kMicrosecond);

// The tables are read once per process, so the first lookup is measured as the load itself.
void BM_L10nLoadTables(benchmark::State &state) {
    for (auto _ : state) {
        L10nTables tables = L10nTables::load();
        benchmark::DoNotOptimize(tables);
    }
}
BENCHMARK(BM_L10nLoadTables)->Unit(benchmark::kMicrosecond);

// A view build asks for dozens of texts; these mix the lookup's early hits and its longest path.
void BM_L10nLookup(benchmark::State &state) {
    static const char *const codes[] = {"en", "zh-CN", "ru"};
    const QString code = QLatin1String(codes[state.range(0)]);
    const QStringList keys{"navHome", "offlineTitle", "statusOn", "splashTagline", "noSuchKey", "en"};
    L10n(code).t(keys.first()); // the shared tables are loaded before the clock starts
    for (auto _ : state) {
        const L10n l10n(code);
        for (const QString &key : keys)
            benchmark::DoNotOptimize(l10n.t(key));
    }
    state.SetItemsProcessed(state.iterations() * keys.size());
    state.SetLabel(code.toStdString());
}
BENCHMARK(BM_L10nLookup)->DenseRange(0, 2);

void BM_L10nFilled(benchmark::State &state) {
    const L10n l10n(QStringLiteral("en"));
    const L10nParams params{{QStringLiteral("q"), QStringLiteral("war")}};
    l10n.t(QStringLiteral("navHome"));
    for (auto _ : state)
        benchmark::DoNotOptimize(l10n.t(QStringLiteral("searchResultsFor"), params));
}
BENCHMARK(BM_L10nFilled);

} // namespace

BENCHMARK_MAIN();
