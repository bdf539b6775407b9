<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>FileTarget</name>
    <message>
        <source>是指向不存在目标的链接；不会通过它写入</source>
        <translation>is a link to nothing; nothing is written through it</translation>
    </message>
    <message>
        <source>是文件夹，不是普通文件</source>
        <translation>is a folder, not a regular file</translation>
    </message>
    <message>
        <source>已存在且不是普通文件</source>
        <translation>exists and is not a regular file</translation>
    </message>
    <message>
        <source>是符号链接；不会通过它写入</source>
        <translation>is a symbolic link; nothing is written through it</translation>
    </message>
</context>
<context>
    <name>MarkerFinder</name>
    <message>
        <source> 已自动定位</source>
        <translation> placed</translation>
    </message>
    <message>
        <source>，</source>
        <translation>, </translation>
    </message>
    <message>
        <source> 无跳变</source>
        <translation> no transition</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>采样点太少</source>
        <translation>too few samples</translation>
    </message>
    <message>
        <source>台阶相对噪声太小</source>
        <translation>steps too small for the noise</translation>
    </message>
    <message>
        <source>过渡段太短</source>
        <translation>a stage too short</translation>
    </message>
    <message>
        <source>过渡段太长</source>
        <translation>a stage too long</translation>
    </message>
    <message>
        <source>没有清楚的桥接电平</source>
        <translation>no clear bridging level</translation>
    </message>
    <message>
        <source>标记之间还有台阶</source>
        <translation>another step between the markers</translation>
    </message>
    <message>
        <source>无法定位触头弹跳</source>
        <translation>contact bounce it could not place</translation>
    </message>
    <message>
        <source>过渡段电平不平稳</source>
        <translation>a stage that does not keep level</translation>
    </message>
    <message>
        <source>平滑曲线同样吻合（斜坡、衰减或摆动）</source>
        <translation>a smooth curve fits as well (ramp, decay or swing)</translation>
    </message>
</context>
<context>
    <name>Message</name>
    <message>
        <source>有载分接开关测试仪1.2</source>
        <translation>OLTC Transition Tester 1.2</translation>
    </message>
</context>
<context>
    <name>NativeFile</name>
    <message>
        <source>管道文件</source>
        <translation>a FIFO</translation>
    </message>
    <message>
        <source>字符设备</source>
        <translation>a character device</translation>
    </message>
    <message>
        <source>块设备</source>
        <translation>a block device</translation>
    </message>
    <message>
        <source>套接字</source>
        <translation>a socket</translation>
    </message>
</context>
<context>
    <name>ParamLists</name>
    <message>
        <source>中性点引出</source>
        <translation>With neutral</translation>
    </message>
    <message>
        <source>中性点不引出</source>
        <translation>Without neutral</translation>
    </message>
    <message>
        <source>无</source>
        <translation>None</translation>
    </message>
    <message>
        <source>低</source>
        <translation>Low</translation>
    </message>
    <message>
        <source>中</source>
        <translation>Medium</translation>
    </message>
    <message>
        <source>高</source>
        <translation>High</translation>
    </message>
    <message>
        <source>手动</source>
        <translation>Manual</translation>
    </message>
    <message>
        <source>电压</source>
        <translation>Voltage</translation>
    </message>
    <message>
        <source>电阻</source>
        <translation>Resistance</translation>
    </message>
</context>
<context>
    <name>ProfileFile</name>
    <message>
        <source>以 UTF-32 保存，无法读取：请另存为 UTF-8 或 UTF-16</source>
        <translation>saved as UTF-32, which is not read: save it as UTF-8 or UTF-16</translation>
    </message>
    <message>
        <source>以 UTF-16 保存但不完整（字节数为奇数）</source>
        <translation>saved as UTF-16 but cut short (an odd number of bytes)</translation>
    </message>
    <message>
        <source>以 UTF-16 保存但不是有效的 UTF-16</source>
        <translation>saved as UTF-16 but not valid UTF-16</translation>
    </message>
    <message>
        <source>第 %1 字节是 NUL：不是文本文件，或是没有字节序标记的 UTF-16</source>
        <translation>holds a NUL byte at byte %1: not a text file, or UTF-16 saved without its byte-order mark</translation>
    </message>
</context>
<context>
    <name>TestFile</name>
    <message>
        <source>读数据文件出错！</source>
        <translation>Error reading the test file!</translation>
    </message>
    <message>
        <source>没有错误</source>
        <translation>no error</translation>
    </message>
    <message>
        <source>没有这个文件</source>
        <translation>no such file</translation>
    </message>
    <message>
        <source>不是普通文件</source>
        <translation>not a regular file</translation>
    </message>
    <message>
        <source>无法读取</source>
        <translation>cannot be read</translation>
    </message>
    <message>
        <source>短于 %1 字节，不是完整的测试文件</source>
        <translation>shorter than %1 bytes, not a complete test file</translation>
    </message>
</context>
</TS>
