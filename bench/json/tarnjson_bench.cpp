// TarnJson Parse and ToText beside RapidJSON's UTF-16 DOM and nlohmann::json, on
// documents generated here. nlohmann::json reads and writes UTF-8 only, so it parses
// the UTF-8 form of the same (ASCII) text; the other two read UTF-16 units.
//
//   tarnjson_bench [--smoke] [Google Benchmark flags, e.g. --benchmark_repetitions=5]
//
// --smoke runs the small documents once each, to show that the program works; its
// figures are no measurement.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <rapidjson/document.h>
#include <rapidjson/encodings.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "json/value.h"

namespace {

using Utf16 = rapidjson::UTF16<char16_t>;
using RapidDocument = rapidjson::GenericDocument<Utf16>;

// ---- documents

std::string AccountRecord(int i) {
    char record[256];
    std::snprintf(record, sizeof record,
                  "{\"passport\":\"member%06d\",\"email\":\"member%06d@example.org\","
                  "\"endtime\":{\"wYear\":%d,\"wMonth\":%d,\"wDay\":%d,\"wHour\":%d,"
                  "\"wMinute\":%d,\"wSecond\":%d}}",
                  i, i, 2013 + i % 10, 1 + i % 12, 1 + i % 28, i % 24, i % 60, (i * 7) % 60);
    return record;
}

// An array of account records of about `size` characters.
std::string Records(size_t size) {
    std::string text = "[";
    for (int i = 0; text.size() < size; ++i) {
        if (i) text += ',';
        text += AccountRecord(i);
    }
    return text + "]";
}

std::string Integers(int count) {
    std::string text = "[";
    for (int i = 0; i < count; ++i) {
        if (i) text += ',';
        text += std::to_string((i * 7919) % 1000003 - 500000);
    }
    return text + "]";
}

struct Sample {
    std::string name;
    std::string utf8;
    std::u16string utf16;  // the same text, unit for unit
};

Sample MakeSample(std::string name, std::string text) {
    return Sample{std::move(name), text, std::u16string(text.begin(), text.end())};
}

// ---- benchmarks

void Fail(benchmark::State& state, const char* what) { state.SkipWithError(what); }

void ParseTarn(benchmark::State& state, const Sample& sample) {
    for (auto _ : state) {
        TarnJson::Document document;
        if (!document.Parse(sample.utf16.c_str())) return Fail(state, "TarnJson did not parse");
        benchmark::DoNotOptimize(document.Target());
    }
}

void ParseRapid(benchmark::State& state, const Sample& sample) {
    for (auto _ : state) {
        RapidDocument document;
        document.Parse(sample.utf16.c_str());
        if (document.HasParseError()) return Fail(state, "RapidJSON did not parse");
        benchmark::DoNotOptimize(document.IsArray());
    }
}

void ParseNlohmann(benchmark::State& state, const Sample& sample) {
    for (auto _ : state) {
        nlohmann::json document = nlohmann::json::parse(sample.utf8, nullptr, false);
        if (document.is_discarded()) return Fail(state, "nlohmann::json did not parse");
        benchmark::DoNotOptimize(document.size());
    }
}

void WriteTarn(benchmark::State& state, const Sample& sample) {
    TarnJson::Document document;
    if (!document.Parse(sample.utf16.c_str())) return Fail(state, "TarnJson did not parse");
    for (auto _ : state) {
        TarnJson::Text text = document.ToText();
        benchmark::DoNotOptimize(text.data());
    }
}

void WriteRapid(benchmark::State& state, const Sample& sample) {
    RapidDocument document;
    if (document.Parse(sample.utf16.c_str()).HasParseError()) return Fail(state, "RapidJSON did not parse");
    for (auto _ : state) {
        rapidjson::GenericStringBuffer<Utf16> buffer;
        rapidjson::Writer<rapidjson::GenericStringBuffer<Utf16>, Utf16, Utf16> writer(buffer);
        document.Accept(writer);
        benchmark::DoNotOptimize(buffer.GetString());
    }
}

void WriteNlohmann(benchmark::State& state, const Sample& sample) {
    const nlohmann::json document = nlohmann::json::parse(sample.utf8);
    for (auto _ : state) {
        std::string text = document.dump();
        benchmark::DoNotOptimize(text.data());
    }
}

const char* const Libraries[] = {"TarnJson", "RapidJSON", "nlohmann"};
using Body = void (*)(benchmark::State&, const Sample&);
// ToText runs first: its documents are parsed during the run, and after the Parse
// benchmarks have churned the heap, the values of a freshly parsed document lie far
// apart and the writer's figures turn into a measure of cache misses.
const struct {
    const char* operation;
    Body bodies[3];  // in the order of Libraries
} Operations[] = {
    {"ToText", {WriteTarn, WriteRapid, WriteNlohmann}},
    {"Parse", {ParseTarn, ParseRapid, ParseNlohmann}},
};

// Appending to one array, without the parser: the cost of growing five slots at a time.
void AppendTarn(benchmark::State& state) {
    const auto count = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        TarnJson::ValueArray array(nullptr);
        for (int32_t i = 0; i < count; ++i) array.Append(std::make_unique<TarnJson::ValueNull>(&array));
        benchmark::DoNotOptimize(array.Capacity());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

std::string Name(const char* operation, const std::string& sample, const char* library) {
    return std::string(operation) + "/" + sample + "/" + library;
}

// ---- the ratios at the end

// Prints as usual and keeps the wall time per iteration of every run. With
// --benchmark_repetitions=N the ratios use the median of the N runs: the library's
// median aggregate where it reports one (with --benchmark_report_aggregates_only=true
// the single runs are not reported at all), else the median of the runs kept here.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) failed = true;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.error_occurred || run.iterations == 0 || !(median || run.run_type == Run::RT_Iteration))
                continue;
            const benchmark::BenchmarkName& name = run.run_name;
            const std::string key = name.args.empty() ? name.function_name : name.function_name + "/" + name.args;
            // Per iteration for single runs and aggregates alike.
            const double time = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            if (median) medians[key] = time;
            else seconds[key].push_back(time);
        }
    }

    // The median time of a benchmark, 0 when it did not run.
    double Seconds(const std::string& name) const {
        const auto median = medians.find(name);
        if (median != medians.end()) return median->second;
        const auto found = seconds.find(name);
        if (found == seconds.end()) return 0;
        std::vector<double> times = found->second;
        std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
        return times[times.size() / 2];
    }

    bool failed = false;

private:
    std::map<std::string, std::vector<double>> seconds;
    std::map<std::string, double> medians;
};

// 0 when either benchmark did not run.
double Ratio(const RatioReporter& times, const std::string& mine, const std::string& theirs) {
    const double divisor = times.Seconds(theirs);
    return divisor > 0 ? times.Seconds(mine) / divisor : 0;
}

std::string Shown(double ratio) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", ratio);
    return ratio > 0 ? text : "n/a";
}

void Check(bool smoke, const char* what, double ratio, double limit) {
    const char* verdict = smoke || ratio <= 0 ? "" : ratio <= limit ? "met" : "MISSED";
    std::printf("  %-48s %6s  (target at most %.1f) %s\n", what, Shown(ratio).c_str(), limit, verdict);
}

void PrintSummary(const RatioReporter& times, const std::vector<Sample>& samples, bool smoke) {
    std::printf("\nTarnJson time / peer time%s\n", smoke ? " (smoke run: one iteration, no measurement)" : "");
    std::printf("  %-12s %-16s %10s %10s\n", "operation", "document", "RapidJSON", "nlohmann");
    for (const auto& operation : Operations)
        for (const Sample& sample : samples)
            std::printf("  %-12s %-16s %10s %10s\n", operation.operation, sample.name.c_str(),
                        Shown(Ratio(times, Name(operation.operation, sample.name, "TarnJson"),
                                    Name(operation.operation, sample.name, "RapidJSON"))).c_str(),
                        Shown(Ratio(times, Name(operation.operation, sample.name, "TarnJson"),
                                    Name(operation.operation, sample.name, "nlohmann"))).c_str());

    std::printf("\nTargets\n");
    Check(smoke, "Parse records_1MB, TarnJson / RapidJSON", Ratio(times, "Parse/records_1MB/TarnJson", "Parse/records_1MB/RapidJSON"), 2.0);
    Check(smoke, "Parse records_1MB, TarnJson / nlohmann", Ratio(times, "Parse/records_1MB/TarnJson", "Parse/records_1MB/nlohmann"), 1.0);
    Check(smoke, "ToText records_1MB, TarnJson / RapidJSON", Ratio(times, "ToText/records_1MB/TarnJson", "ToText/records_1MB/RapidJSON"), 2.0);
    if (smoke) return;
    Check(smoke, "Parse records_8MB / records_1MB (TarnJson)", Ratio(times, "Parse/records_8MB/TarnJson", "Parse/records_1MB/TarnJson"), 9.0);
    Check(smoke, "ToText records_8MB / records_1MB (TarnJson)", Ratio(times, "ToText/records_8MB/TarnJson", "ToText/records_1MB/TarnJson"), 9.0);
    std::printf("\nGrowth of the flat array (eight times the elements; linear = 8)\n");
    std::printf("  Append 1000000 / 125000 values, TarnJson        %6s\n",
                Shown(Ratio(times, "Append/1000000", "Append/125000")).c_str());
    for (const char* library : Libraries)
        std::printf("  Parse integers_1M / integers_125k, %-10s %6s\n", library,
                    Shown(Ratio(times, Name("Parse", "integers_1M", library),
                                Name("Parse", "integers_125k", library))).c_str());
}

}  // namespace

int main(int argc, char** argv) {
    bool smoke = false;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && std::strcmp(argv[i], "--smoke") == 0) smoke = true;
        else args.push_back(argv[i]);
    }
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 2;

    std::vector<Sample> samples = {MakeSample("record", AccountRecord(1)),
                                   MakeSample("records_1MB", Records(1 << 20))};
    if (!smoke) {
        samples.push_back(MakeSample("records_8MB", Records(8 << 20)));
        samples.push_back(MakeSample("integers_125k", Integers(125000)));
        samples.push_back(MakeSample("integers_1M", Integers(1000000)));
    }
    for (const auto& operation : Operations)
        for (const Sample& sample : samples)
            for (int library = 0; library < 3; ++library) {
                const Body body = operation.bodies[library];
                auto* bench = benchmark::RegisterBenchmark(
                    Name(operation.operation, sample.name, Libraries[library]).c_str(),
                    [body, &sample](benchmark::State& state) {
                        body(state, sample);
                        // characters per second, the same count for the UTF-8 and UTF-16 forms
                        state.SetItemsProcessed(state.iterations() *
                                                static_cast<int64_t>(sample.utf16.size()));
                    });
                bench->Unit(benchmark::kMicrosecond);
                if (smoke) bench->Iterations(1);
            }

    if (!smoke) benchmark::RegisterBenchmark("Append", AppendTarn)->Arg(125000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintSummary(reporter, samples, smoke);
    benchmark::Shutdown();
    return reporter.failed ? 1 : 0;
}
