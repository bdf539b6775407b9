<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>LinkTrouble</name>
    <message>
        <source>%1，%2 bit/s</source>
        <translation>%1, %2 bit/s</translation>
    </message>
    <message>
        <source>USB：找不到 USB 桥接库 %1</source>
        <translation>USB: the USB bridge library %1 was not found</translation>
    </message>
    <message>
        <source>USB：没有连接 USB 设备，请检查连线和测试仪电源</source>
        <translation>USB: no USB device is connected; check the cable and that the tester is on</translation>
    </message>
    <message>
        <source>USB：没有完整的应答，请检查连线和测试仪电源</source>
        <translation>USB: no complete answer; check the cable and that the tester is on</translation>
    </message>
    <message>
        <source>%1：无此串口，请在“通讯设置”中选择串口</source>
        <translation>%1: no such port; choose the port under Comm setup</translation>
    </message>
    <message>
        <source>%1：串口无法打开，可能正被其他程序使用</source>
        <translation>%1: the port cannot be opened; another program may be using it</translation>
    </message>
    <message>
        <source>%1：请求无法发出</source>
        <translation>%1: the request could not be sent</translation>
    </message>
    <message>
        <source>%1：没有应答，请检查连线和测试仪电源</source>
        <translation>%1: no answer, check the cable and that the tester is on</translation>
    </message>
</context>
<context>
    <name>PortList</name>
    <message>
        <source>无此串口</source>
        <translation>No such port</translation>
    </message>
</context>
</TS>
