/*
 * Gives each reason a phase holds no transition in two forms: a fixed hyphenated key for
 * machine-read output and a translated sentence for the engineer. Both switch over the same
 * reasons, and both give an empty result for None.
 */
#include "MarkerFinder.h"

#include <QCoreApplication>

// Why a phase holds no transition, in words for the engineer and as keys
// for machine-read output.

const char* MarkerDeclineKey(MarkerDecline why) {
    // The keys are never translated, so machine-read output stays the same whatever the interface
    // language.
    switch (why) {
    case MarkerDecline::None:
        return "";
    case MarkerDecline::TooFewSamples:
        return "too-few-samples";
    case MarkerDecline::StepsTooSmall:
        return "steps-too-small";
    case MarkerDecline::StageTooShort:
        return "stage-too-short";
    case MarkerDecline::StageTooLong:
        return "stage-too-long";
    case MarkerDecline::NoBridging:
        return "no-bridging-level";
    case MarkerDecline::ExtraStep:
        return "extra-step";
    case MarkerDecline::Unplaced:
        return "bounce-unplaced";
    case MarkerDecline::StageNotLevel:
        return "stage-not-level";
    case MarkerDecline::SmoothCurve:
        return "smooth-curve";
    }
    // Reached only for a value outside the listed reasons, such as one cast from an integer, which
    // then reads as no reason.
    return "";
}

QString MarkerDeclineText(MarkerDecline why) {
    // The texts use the translation context "MarkerFinder", the same one FoundPhasesText uses in
    // MarkerFinder.cpp.
    switch (why) {
    case MarkerDecline::None:
        return QString();
    case MarkerDecline::TooFewSamples:
        return QCoreApplication::translate("MarkerFinder", "采样点太少");
    case MarkerDecline::StepsTooSmall:
        return QCoreApplication::translate("MarkerFinder", "台阶相对噪声太小");
    case MarkerDecline::StageTooShort:
        return QCoreApplication::translate("MarkerFinder", "过渡段太短");
    case MarkerDecline::StageTooLong:
        return QCoreApplication::translate("MarkerFinder", "过渡段太长");
    case MarkerDecline::NoBridging:
        return QCoreApplication::translate("MarkerFinder", "没有清楚的桥接电平");
    case MarkerDecline::ExtraStep:
        return QCoreApplication::translate("MarkerFinder", "标记之间还有台阶");
    case MarkerDecline::Unplaced:
        return QCoreApplication::translate("MarkerFinder", "无法定位触头弹跳");
    case MarkerDecline::StageNotLevel:
        return QCoreApplication::translate("MarkerFinder", "过渡段电平不平稳");
    case MarkerDecline::SmoothCurve:
        return QCoreApplication::translate("MarkerFinder", "平滑曲线同样吻合（斜坡、衰减或摆动）");
    }
    return QString();
}
