<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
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
    <name>TestFile</name>
    <message>
        <source>读数据文件出错！</source>
        <translation>Error reading the test file!</translation>
    </message>
</context>
</TS>
