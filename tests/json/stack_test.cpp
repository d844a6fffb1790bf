// The stack that reader.h promises for a text nested as deep as a text may be: parsed,
// written in both layouts and destroyed on a thread that has exactly that much.
#include <gtest/gtest.h>
#include <pthread.h>

#include <string>

#include "json/reader.h"
#include "json/value.h"

namespace TarnJson {
namespace {

struct Job {
    Text text;
    bool done = false;
};

void* ParseWriteDestroy(void* argument) {
    auto& job = *static_cast<Job*>(argument);
    {
        Document document;
        if (document.Parse(job.text.c_str()) != 1) return nullptr;
        Text styled;
        document.Target()->Write(styled, 1, 0, 4);
        if (document.ToText() != job.text || styled.empty()) return nullptr;
    }
    job.done = true;
    return nullptr;
}

TEST(Stack, AFullDepthTextIsParsedWrittenAndDestroyedWithinThePromisedStack) {
    for (const auto& [opener, closer] : {std::pair{u"[", u"]"}, std::pair{u"{\"k\":", u"}"}}) {
        Job job;
        for (int32_t i = 0; i < MaxNestingDepth; ++i) job.text += opener;
        job.text += u"1";
        for (int32_t i = 0; i < MaxNestingDepth; ++i) job.text += closer;
        pthread_attr_t attributes;
        ASSERT_EQ(pthread_attr_init(&attributes), 0);
        ASSERT_EQ(pthread_attr_setstacksize(&attributes, StackForFullDepth), 0);
        pthread_t thread;
        ASSERT_EQ(pthread_create(&thread, &attributes, ParseWriteDestroy, &job), 0);
        ASSERT_EQ(pthread_join(thread, nullptr), 0);
        pthread_attr_destroy(&attributes);
        EXPECT_TRUE(job.done) << std::string(opener, opener + 1);
    }
}

}  // namespace
}  // namespace TarnJson
