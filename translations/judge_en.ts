<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>Judge</name>
    <message>
        <source>%1相：%2 ms 处电流中断（%3 Ω）</source>
        <translation>Phase %1: the current is interrupted at %2 ms (%3 Ω)</translation>
    </message>
    <message>
        <source>%1相：%2 = %3 ms，超出厂家规定的 %4 至 %5 ms</source>
        <translation>Phase %1: %2 = %3 ms, outside the maker&apos;s %4 to %5 ms</translation>
    </message>
    <message>
        <source>%1相：R%2 = %3 Ω，与铭牌值 %4 Ω 相差超过 %5%</source>
        <translation>Phase %1: R%2 = %3 Ω, more than %5% from the nameplate&apos;s %4 Ω</translation>
    </message>
    <message>
        <source>三相起始时刻相差 %1 ms，超过厂家规定的 %2 ms</source>
        <translation>The phases start %1 ms apart, more than the maker&apos;s %2 ms</translation>
    </message>
    <message>
        <source>%1相：未找到过渡过程，无法判断</source>
        <translation>Phase %1: no transition found, cannot be judged</translation>
    </message>
    <message>
        <source>%1相：%2 = %3 ms，基准为 %4 ms</source>
        <translation>Phase %1: %2 = %3 ms, baseline %4 ms</translation>
    </message>
    <message>
        <source>%1相：R%2 = %3 Ω，基准为 %4 Ω</source>
        <translation>Phase %1: R%2 = %3 Ω, baseline %4 Ω</translation>
    </message>
    <message>
        <source>%1：%2 次测试，分接间比较至少需要 %3 次，未比较</source>
        <translation>%1: %2 tests; comparing taps needs at least %3, not compared</translation>
    </message>
    <message>
        <source>%1相：%2 = %3 ms，各分接中值 %4 ms</source>
        <translation>Phase %1: %2 = %3 ms, median of all taps %4 ms</translation>
    </message>
    <message>
        <source>%1相：R%2 = %3 Ω，各分接中值 %4 Ω</source>
        <translation>Phase %1: R%2 = %3 Ω, median of all taps %4 Ω</translation>
    </message>
    <message>
        <source>三相起始时刻相差 %1 ms，各分接中值 %2 ms</source>
        <translation>The phases start %1 ms apart, median of all taps %2 ms</translation>
    </message>
    <message>
        <source>合格</source>
        <translation>pass</translation>
    </message>
    <message>
        <source>不合格</source>
        <translation>fail</translation>
    </message>
    <message>
        <source>无法判断</source>
        <translation>unknown</translation>
    </message>
</context>
<context>
    <name>JudgeProfile</name>
    <message>
        <source>第 %1 行：</source>
        <translation>line %1: </translation>
    </message>
    <message>
        <source>未知的节 [%1]；判定方案只有 [Tolerances] 和 [Maker]</source>
        <translation>unknown section [%1]; a profile has [Tolerances] and [Maker]</translation>
    </message>
    <message>
        <source>%1 出现在所有节之前</source>
        <translation>%1 comes before any section</translation>
    </message>
    <message>
        <source>[%2] 中没有 %1；可用的有 %3</source>
        <translation>unknown key %1 in [%2]; it has %3</translation>
    </message>
    <message>
        <source>%1 重复给出（第一次在第 %2 行）</source>
        <translation>%1 given again (first on line %2)</translation>
    </message>
    <message>
        <source>[%1] %2=%3：应为 %4 到 %5 之间的数</source>
        <translation>[%1] %2=%3: expected a number from %4 to %5</translation>
    </message>
    <message>
        <source>[Maker] %1Min=%2 大于 %1Max=%3</source>
        <translation>[Maker] %1Min=%2 is above %1Max=%3</translation>
    </message>
    <message>
        <source>没有这个文件</source>
        <translation>no such file</translation>
    </message>
    <message>
        <source>是文件夹，不是判定方案文件</source>
        <translation>is a folder, not a profile file</translation>
    </message>
    <message>
        <source>不是普通文件</source>
        <translation>is not a regular file</translation>
    </message>
    <message>
        <source>是%1，不是普通文件</source>
        <translation>is %1, not a regular file</translation>
    </message>
    <message>
        <source>；判定方案只从普通文件读取</source>
        <translation>; a profile is read only from a regular file</translation>
    </message>
    <message>
        <source>无法读取：%1</source>
        <translation>cannot be read: %1</translation>
    </message>
    <message>
        <source>超过判定方案的上限（1 MiB）</source>
        <translation>larger than a profile can be (1 MiB)</translation>
    </message>
    <message>
        <source>“%1”既不是 [节]，也不是 键=值 或 ; 注释</source>
        <translation>&quot;%1&quot; is neither a [section], a key=value nor a ; comment</translation>
    </message>
    <message>
        <source>“%1”不是 [节] 行</source>
        <translation>&quot;%1&quot; is not a [section] line</translation>
    </message>
</context>
<context>
    <name>TestFiles</name>
    <message>
        <source>：没有这个文件</source>
        <translation>: no such file</translation>
    </message>
    <message>
        <source>：不是测试文件：文件名不以 .cty 结尾</source>
        <translation>: not a test file: the name does not end in .cty</translation>
    </message>
    <message>
        <source>：指向已读过的文件夹的链接</source>
        <translation>: a link to a folder already walked</translation>
    </message>
    <message>
        <source>：已读过的文件夹</source>
        <translation>: a folder already walked</translation>
    </message>
    <message>
        <source>：不是测试：短于 %1 字节</source>
        <translation>: not a test: shorter than %1 bytes</translation>
    </message>
</context>
</TS>
