<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>ArchiveCommand</name>
    <message>
        <source> 需要一个值</source>
        <translation> needs a value</translation>
    </message>
    <message>
        <source>--timeout %1：应为秒数，1 到 3600</source>
        <translation>--timeout %1: expected seconds, 1 to 3600</translation>
    </message>
    <message>
        <source>未知选项 </source>
        <translation>unknown option </translation>
    </message>
    <message>
        <source>哪个 archive 命令？</source>
        <translation>which archive command?</translation>
    </message>
    <message>
        <source>未知的 archive 命令 </source>
        <translation>unknown archive command </translation>
    </message>
    <message>
        <source>%1 %2：应为 YYYY-MM-DD</source>
        <translation>%1 %2: expected YYYY-MM-DD</translation>
    </message>
    <message>
        <source>--baseline %1：应为 yes 或 no</source>
        <translation>--baseline %1: expected yes or no</translation>
    </message>
    <message>
        <source>--step %1：应为 0..197</source>
        <translation>--step %1: expected 0..197</translation>
    </message>
    <message>
        <source>oltc-cli: 跳过 %1
</source>
        <translation>oltc-cli: skipped %1
</translation>
    </message>
    <message>
        <source>出错前新增 %1，已有 %2
</source>
        <translation>added %1, already there %2 before the failure
</translation>
    </message>
    <message>
        <source>oltc-cli archive import: 拒收 %1
</source>
        <translation>oltc-cli archive import: refused %1
</translation>
    </message>
    <message>
        <source>新增 %1，已有 %2，拒收 %3
</source>
        <translation>added %1, already there %2, refused %3
</translation>
    </message>
    <message>
        <source>档案中没有测试 %1</source>
        <translation>no test %1 in the archive</translation>
    </message>
    <message>
        <source>%1 对应不止一个测试</source>
        <translation>%1 names more than one test</translation>
    </message>
    <message>
        <source>--set %1：应为 P=t1,t2,t3,t4，P 为 A、B、C 之一，且 0 &lt;= t1 &lt;= t2 &lt;= t3 &lt;= t4 &lt;= %2</source>
        <translation>--set %1: expected P=t1,t2,t3,t4 with P one of A, B, C and 0 &lt;= t1 &lt;= t2 &lt;= t3 &lt;= t4 &lt;= %2</translation>
    </message>
    <message>
        <source>%1 需要%2</source>
        <translation>%1 takes %2</translation>
    </message>
    <message>
        <source>不带操作数</source>
        <translation>no operand</translation>
    </message>
    <message>
        <source>一个操作数</source>
        <translation>one operand</translation>
    </message>
    <message>
        <source>文件或文件夹</source>
        <translation>files or folders</translation>
    </message>
    <message>
        <source>档案没有程序文件夹（没有主目录）：请用 --archive 指定</source>
        <translation>no program folder for the archive (no home): name one with --archive</translation>
    </message>
    <message>
        <source>%1：未发现问题，共 %2 个测试
</source>
        <translation>%1: no fault found, %2 tests
</translation>
    </message>
    <message>
        <source>查看了 %1 个测试，%3 新增 %2 个，%4 个有新的冲突
</source>
        <translation>%1 tests looked at, %2 new to %3, %4 with a new conflict
</translation>
    </message>
    <message>
        <source>oltc-cli archive %1: %2 个测试有分别做出且互相矛盾的修订：oltc-cli archive list --conflicts 列出它们，history ID 显示各自的内容，settle ID --pick REV 选定保留哪一个
</source>
        <translation>oltc-cli archive %1: %2 tests have revisions made apart that disagree: oltc-cli archive list --conflicts shows them, history ID what each says, settle ID --pick REV which stands
</translation>
    </message>
    <message>
        <source>get 需要 -o FILE.cty</source>
        <translation>get needs -o FILE.cty</translation>
    </message>
    <message>
        <source>-o %1：测试只能写成 .cty</source>
        <translation>-o %1: a test is written as .cty</translation>
    </message>
    <message>
        <source>没有保存的标记
</source>
        <translation>no markers kept
</translation>
    </message>
    <message>
        <source>settle 需要 --pick REV（archive history 中标为 head 的修订）</source>
        <translation>settle needs --pick REV (a revision that archive history shows as a head)</translation>
    </message>
    <message>
        <source>%1：保留 %2
</source>
        <translation>%1: %2 stands
</translation>
    </message>
    <message>
        <source>oltc-cli archive settle: %1 不是测试 %2 中有冲突的值
</source>
        <translation>oltc-cli archive settle: %1 is not a value in conflict of test %2
</translation>
    </message>
    <message>
        <source>annotate 需要 --device、--report、--remark 或 --baseline</source>
        <translation>annotate needs --device, --report, --remark or --baseline</translation>
    </message>
</context>
<context>
    <name>CampaignCommand</name>
    <message>
        <source>--archive 需要一个文件或 postgresql:// 地址</source>
        <translation>--archive needs a file or a postgresql:// URL</translation>
    </message>
    <message>
        <source>oltc-cli campaign: 档案 %1 无法使用：%2
</source>
        <translation>oltc-cli campaign: the archive %1 cannot be used: %2
</translation>
    </message>
    <message>
        <source>oltc-cli campaign: 档案中没有测试任务 %1
</source>
        <translation>oltc-cli campaign: no campaign %1 in the archive
</translation>
    </message>
    <message>
        <source>oltc-cli campaign: %1 对应不止一个测试任务
</source>
        <translation>oltc-cli campaign: %1 names more than one campaign
</translation>
    </message>
    <message>
        <source>oltc-cli campaign new: %1 需要一个值
</source>
        <translation>oltc-cli campaign new: %1 needs a value
</translation>
    </message>
    <message>
        <source>oltc-cli campaign new: --taps %1：应为 P-Q，0 &lt;= P &lt; Q &lt;= %2
</source>
        <translation>oltc-cli campaign new: --taps %1: expected P-Q, 0 &lt;= P &lt; Q &lt;= %2
</translation>
    </message>
    <message>
        <source>oltc-cli campaign new: --order %1：应为 up-down、up、down 或 down-up
</source>
        <translation>oltc-cli campaign new: --order %1: expected up-down, up, down or down-up
</translation>
    </message>
    <message>
        <source>oltc-cli campaign new: 未知选项 %1
</source>
        <translation>oltc-cli campaign new: unknown option %1
</translation>
    </message>
    <message>
        <source>oltc-cli campaign new: 需要 --device、--place 和 --taps
</source>
        <translation>oltc-cli campaign new: --device, --place and --taps are needed
</translation>
    </message>
    <message>
        <source>%1  %2  %3  %4  分接 %5 %6  已测 %7/%8%9
</source>
        <translation>%1  %2  %3  %4  taps %5 %6  %7/%8 tested%9
</translation>
    </message>
    <message>
        <source>  不合格：</source>
        <translation>  failing: </translation>
    </message>
    <message>
        <source>oltc-cli campaign show: 请指定一个测试任务
</source>
        <translation>oltc-cli campaign show: name one campaign
</translation>
    </message>
    <message>
        <source>测试任务 %1
设备：%2
地点：%3
出厂编号：%4
制造厂：%5
测试人员：%6
报告编号：%7
分接：%8-%9 %10
</source>
        <translation>campaign %1
device: %2
place: %3
serial: %4
maker: %5
operator: %6
report: %7
taps: %8-%9 %10
</translation>
    </message>
    <message>
        <source>不是测试文件</source>
        <translation>not a test</translation>
    </message>
    <message>
        <source>oltc-cli campaign add: 请指定测试任务和测试
</source>
        <translation>oltc-cli campaign add: name a campaign and tests
</translation>
    </message>
    <message>
        <source>oltc-cli campaign add: 拒收 %1
</source>
        <translation>oltc-cli campaign add: refused %1
</translation>
    </message>
    <message>
        <source>从 %1 切换到 %2</source>
        <translation>from %1 to %2</translation>
    </message>
    <message>
        <source>oltc-cli campaign run: 请指定一个测试任务
</source>
        <translation>oltc-cli campaign run: name a campaign
</translation>
    </message>
    <message>
        <source>oltc-cli campaign run: --repeat-failed 需要 0..9
</source>
        <translation>oltc-cli campaign run: --repeat-failed needs 0..9
</translation>
    </message>
    <message>
        <source>oltc-cli campaign run: %1 由测试任务设定
</source>
        <translation>oltc-cli campaign run: the campaign sets %1
</translation>
    </message>
    <message>
        <source>oltc-cli campaign run: %1 的每个分接都已有测试；campaign summary %1 -o OUT 生成汇总
</source>
        <translation>oltc-cli campaign run: every tap of %1 has a test; campaign summary %1 -o OUT writes it up
</translation>
    </message>
    <message>
        <source>oltc-cli campaign: 测试仪进入触发等待后，将分接开关%1
</source>
        <translation>oltc-cli campaign: operate the tap changer %1 when the tester is armed
</translation>
    </message>
    <message>
        <source>oltc-cli campaign summary: 请指定一个测试任务
</source>
        <translation>oltc-cli campaign summary: name a campaign
</translation>
    </message>
    <message>
        <source>oltc-cli campaign: 应为 new、run、list、show、add 或 summary
</source>
        <translation>oltc-cli campaign: expected new, run, list, show, add or summary
</translation>
    </message>
</context>
<context>
    <name>DeviceCommands</name>
    <message>
        <source>oltc-cli: 通讯失败！ %1: %2 (%3)
</source>
        <translation>oltc-cli: communication failed! %1: %2 (%3)
</translation>
    </message>
    <message>
        <source>表头</source>
        <translation>header</translation>
    </message>
    <message>
        <source>A 相</source>
        <translation>phase A</translation>
    </message>
    <message>
        <source>B 相</source>
        <translation>phase B</translation>
    </message>
    <message>
        <source>C 相</source>
        <translation>phase C</translation>
    </message>
    <message>
        <source>COM%1，%2 bit/s</source>
        <translation>COM%1 at %2 bit/s</translation>
    </message>
    <message>
        <source>找不到 USB 桥接库 %1</source>
        <translation>the USB bridge library %1 was not found</translation>
    </message>
    <message>
        <source>没有连接 USB 设备</source>
        <translation>no USB device is connected</translation>
    </message>
    <message>
        <source>USB 没有完整的应答</source>
        <translation>no complete answer over USB</translation>
    </message>
    <message>
        <source>串口无法打开</source>
        <translation>the port could not be opened</translation>
    </message>
    <message>
        <source>请求无法发出</source>
        <translation>the request could not be sent</translation>
    </message>
    <message>
        <source>没有完整的应答</source>
        <translation>no complete answer</translation>
    </message>
    <message>
        <source>读取 USB 设备字符串</source>
        <translation>reading the USB device string</translation>
    </message>
    <message>
        <source>oltc-cli: 测试仪存有 %1 个测试，只能读取前 %2 个
</source>
        <translation>oltc-cli: the tester holds %1 tests; only the first %2 are reachable
</translation>
    </message>
    <message>
        <source>存储的测试数</source>
        <translation>the number of stored tests</translation>
    </message>
    <message>
        <source>存储的测试 %1（共 %2 个）</source>
        <translation>stored test %1 of %2</translation>
    </message>
    <message>
        <source>%1: 完成    </source>
        <translation>%1: done    </translation>
    </message>
    <message>
        <source>oltc-cli fetch: %1 无法写入：%2
</source>
        <translation>oltc-cli fetch: %1 cannot be written: %2
</translation>
    </message>
    <message>
        <source>oltc-cli fetch: 没有存储的测试 %1；测试仪共有 %2 个
</source>
        <translation>oltc-cli fetch: no stored test %1; the tester offers %2
</translation>
    </message>
    <message>
        <source>存储的测试 %2 的%1</source>
        <translation>%1 of stored test %2</translation>
    </message>
    <message>
        <source>oltc-cli fetch: %1 写入失败：%2
</source>
        <translation>oltc-cli fetch: %1 could not be written: %2
</translation>
    </message>
    <message>
        <source>oltc-cli fetch: 无法建立文件夹 %1：%2
</source>
        <translation>oltc-cli fetch: folder %1 could not be made: %2
</translation>
    </message>
    <message>
        <source>oltc-cli fetch: %1 中没有可用的文件名：%2
</source>
        <translation>oltc-cli fetch: no name can be taken in %1: %2
</translation>
    </message>
    <message>
        <source>%1	%2	（已存在）
</source>
        <translation>%1	%2	(already there)
</translation>
    </message>
</context>
<context>
    <name>DeviceOptions</name>
    <message>
        <source>--port 需要串口号 1..16</source>
        <translation>--port needs a port number 1..16</translation>
    </message>
    <message>
        <source>--baud-index 需要波特率序号 1..13</source>
        <translation>--baud-index needs a speed index 1..13</translation>
    </message>
    <message>
        <source>%1 需要文件名</source>
        <translation>%1 needs a file name</translation>
    </message>
    <message>
        <source>%1 需要文件夹</source>
        <translation>%1 needs a folder</translation>
    </message>
    <message>
        <source>--archive 需要一个文件或 postgresql:// 地址</source>
        <translation>--archive needs a file or a postgresql:// URL</translation>
    </message>
    <message>
        <source>未知选项 %1</source>
        <translation>unknown option %1</translation>
    </message>
    <message>
        <source>--usb 不能与 --port 或 --baud-index 同用</source>
        <translation>--usb does not go with --port or --baud-index</translation>
    </message>
    <message>
        <source>--no-archive 不能与 --archive 同用</source>
        <translation>--no-archive does not go with --archive</translation>
    </message>
    <message>
        <source>多余的参数 %1</source>
        <translation>unexpected argument %1</translation>
    </message>
    <message>
        <source>--all 不带测试号也不带 -o；请用 -d DIR</source>
        <translation>--all takes no test number and no -o; use -d DIR</translation>
    </message>
    <message>
        <source>--all 需要 -d DIR</source>
        <translation>--all needs -d DIR</translation>
    </message>
    <message>
        <source>fetch 需要一个存储的测试号 K，或 --all</source>
        <translation>fetch needs one stored test number K, or --all</translation>
    </message>
    <message>
        <source>存储的测试号 %1：应为 1..100</source>
        <translation>stored test number %1: expected 1..100</translation>
    </message>
    <message>
        <source>fetch K 需要 -o FILE.cty</source>
        <translation>fetch K needs -o FILE.cty</translation>
    </message>
</context>
<context>
    <name>ExportCommand</name>
    <message>
        <source>系统数据已遭到破坏！ 请重新安装系统！ (no %1)</source>
        <translation>Program data damaged! Please reinstall the program! (no %1)</translation>
    </message>
    <message>
        <source>模板格式不匹配！ (%1)</source>
        <translation>The template does not match! (%1)</translation>
    </message>
    <message>
        <source>没有给出测试文件</source>
        <translation>no test file given</translation>
    </message>
    <message>
        <source>请给出 -o OUT 或 -d DIR 之一</source>
        <translation>give either -o OUT or -d DIR</translation>
    </message>
    <message>
        <source>-o 只接受一个测试文件；多个请用 -d DIR</source>
        <translation>-o takes one test file; use -d DIR for more</translation>
    </message>
    <message>
        <source>--format 与 -d 同用；-o 按 OUT 的扩展名</source>
        <translation>--format goes with -d; -o takes the extension of OUT</translation>
    </message>
    <message>
        <source>-d 需要 --format xlsx、docx、csv、cfg 或 json</source>
        <translation>-d needs --format xlsx, docx, csv, cfg or json</translation>
    </message>
    <message>
        <source>--comtrade-ascii 只用于 COMTRADE 输出（.cfg）</source>
        <translation>--comtrade-ascii goes with COMTRADE output (.cfg)</translation>
    </message>
    <message>
        <source>%1：无法建立文件夹：%2</source>
        <translation>%1: cannot make the folder: %2</translation>
    </message>
    <message>
        <source>%1：没有可用的文件名：%2</source>
        <translation>%1: no name can be taken: %2</translation>
    </message>
</context>
<context>
    <name>KeptTests</name>
    <message>
        <source>oltc-cli: 档案 %1 无法使用，没有存入任何内容：%2
</source>
        <translation>oltc-cli: the archive %1 cannot be used, nothing is kept in it: %2
</translation>
    </message>
    <message>
        <source>oltc-cli: 测试没有存入档案 %1：%2
</source>
        <translation>oltc-cli: the test is not kept in the archive %1: %2
</translation>
    </message>
</context>
<context>
    <name>LiveCommand</name>
    <message>
        <source>oltc-cli live: 发送参数失败！ (%1)
</source>
        <translation>oltc-cli live: sending the parameters failed! (%1)
</translation>
    </message>
    <message>
        <source>oltc-cli live: 开始充电失败！ (%1)
</source>
        <translation>oltc-cli live: charging could not start! (%1)
</translation>
    </message>
    <message>
        <source>A 相</source>
        <translation>phase A</translation>
    </message>
    <message>
        <source>B 相</source>
        <translation>phase B</translation>
    </message>
    <message>
        <source>C 相</source>
        <translation>phase C</translation>
    </message>
    <message>
        <source>转角</source>
        <translation>rotation</translation>
    </message>
    <message>
        <source>应答 0x%1</source>
        <translation>answer 0x%1</translation>
    </message>
    <message>
        <source>充电状态</source>
        <translation>charge status</translation>
    </message>
    <message>
        <source>oltc-cli live: 测试仪没有进入触发等待（%1）
</source>
        <translation>oltc-cli live: the tester did not arm its trigger (%1)
</translation>
    </message>
    <message>
        <source>进入触发等待</source>
        <translation>arming the trigger</translation>
    </message>
    <message>
        <source>oltc-cli live: %1 s 内没有采到切换
</source>
        <translation>oltc-cli live: no operation captured within %1 s
</translation>
    </message>
    <message>
        <source>查询触发</source>
        <translation>trigger poll</translation>
    </message>
    <message>
        <source>%1 数据块</source>
        <translation>%1 block</translation>
    </message>
    <message>
        <source>oltc-cli live: 正在上传 %1 </source>
        <translation>oltc-cli live: uploading %1 </translation>
    </message>
    <message>
        <source>oltc-cli live: 等待分接开关切换，最多 %1 s
</source>
        <translation>oltc-cli live: waiting up to %1 s for the tap changer to operate
</translation>
    </message>
    <message>
        <source>oltc-cli live: 上传完成            </source>
        <translation>oltc-cli live: uploaded            </translation>
    </message>
    <message>
        <source>oltc-cli live: %1 写入失败：%2
</source>
        <translation>oltc-cli live: %1 could not be written: %2
</translation>
    </message>
    <message>
        <source>oltc-cli live: %1 无法写入：%2
</source>
        <translation>oltc-cli live: %1 cannot be written: %2
</translation>
    </message>
    <message>
        <source>发送参数</source>
        <translation>sending the parameters</translation>
    </message>
    <message>
        <source>开始充电</source>
        <translation>start of charging</translation>
    </message>
    <message>
        <source>oltc-cli live: 停止命令也没有应答；测试仪可能仍在充电
</source>
        <translation>oltc-cli live: the stop went unanswered too; the tester may still be charging
</translation>
    </message>
    <message>
        <source>oltc-cli live: 充电 %1 s
</source>
        <translation>oltc-cli live: charging for %1 s
</translation>
    </message>
    <message>
        <source>
oltc-cli live: 已中断，正在停止测试仪
</source>
        <translation>
oltc-cli live: interrupted; stopping the tester
</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>stop</translation>
    </message>
</context>
<context>
    <name>LiveOptions</name>
    <message>
        <source>开关类型</source>
        <translation>switch type</translation>
    </message>
    <message>
        <source>测试方式</source>
        <translation>test mode</translation>
    </message>
    <message>
        <source>测试档位序号</source>
        <translation>tap step index</translation>
    </message>
    <message>
        <source>滤波深度序号</source>
        <translation>filter depth index</translation>
    </message>
    <message>
        <source>充电时间序号（0 手动，k：5k s）</source>
        <translation>charge time index (0 manual, k: 5k s)</translation>
    </message>
    <message>
        <source>波形类型</source>
        <translation>waveform type</translation>
    </message>
    <message>
        <source>预采样点数</source>
        <translation>pre-sample length in points</translation>
    </message>
    <message>
        <source>SystemFile.ini 的 %1=%2 超出 0..%3；请给出 %4</source>
        <translation>%1=%2 of SystemFile.ini is outside 0..%3; give %4</translation>
    </message>
    <message>
        <source>%1 需要%2，0..%3</source>
        <translation>%1 needs a %2, 0..%3</translation>
    </message>
    <message>
        <source>--threshold 需要 0.1..20 Ω，一位小数</source>
        <translation>--threshold needs 0.1..20 ohm with one decimal</translation>
    </message>
    <message>
        <source>%1 最多 20 个字母或 10 个汉字</source>
        <translation>%1 takes at most 20 letters or 10 Chinese characters</translation>
    </message>
    <message>
        <source>--device 需要 1 到 %1 个字符的文字</source>
        <translation>--device takes a text of 1 to %1 characters</translation>
    </message>
    <message>
        <source>%1 需要文件名</source>
        <translation>%1 needs a file name</translation>
    </message>
    <message>
        <source>未知选项 %1</source>
        <translation>unknown option %1</translation>
    </message>
    <message>
        <source>多余的参数 %1</source>
        <translation>unexpected argument %1</translation>
    </message>
    <message>
        <source>live 需要 -o FILE.cty</source>
        <translation>live needs -o FILE.cty</translation>
    </message>
    <message>
        <source>开关类型 0 只有测试方式 0</source>
        <translation>switch type 0 has only test mode 0</translation>
    </message>
    <message>
        <source>SystemFile.ini 的 iSampleBurst=%1 超出 1..200（0.1..20 Ω）；请给出 --threshold</source>
        <translation>iSampleBurst=%1 of SystemFile.ini is outside 1..200 (0.1..20 ohm); give --threshold</translation>
    </message>
</context>
<context>
    <name>PortsCommand</name>
    <message>
        <source>不带参数：%1</source>
        <translation>takes no arguments: %1</translation>
    </message>
    <message>
        <source>oltc-cli ports: 没有 USB 桥接库（%1）
</source>
        <translation>oltc-cli ports: no USB bridge library (%1)
</translation>
    </message>
</context>
<context>
    <name>ReportCommand</name>
    <message>
        <source>没有给出测试文件</source>
        <translation>no test file given</translation>
    </message>
    <message>
        <source>请给出 -o OUT.pdf 或 -d DIR 之一</source>
        <translation>give either -o OUT.pdf or -d DIR</translation>
    </message>
    <message>
        <source>-o 只接受一个测试文件；多个请用 -d DIR</source>
        <translation>-o takes exactly one test file; use -d DIR for several</translation>
    </message>
    <message>
        <source>-d %1：不是文件夹</source>
        <translation>-d %1: not a folder</translation>
    </message>
    <message>
        <source>没有可用的文件名：%1</source>
        <translation>no name can be taken: %1</translation>
    </message>
    <message>
        <source>无法写入：%1</source>
        <translation>cannot write: %1</translation>
    </message>
</context>
<context>
    <name>ShowCommand</name>
    <message>
        <source>结论：%1
</source>
        <translation>Verdict: %1
</translation>
    </message>
    <message>
        <source>开关类型：</source>
        <translation>Switch type: </translation>
    </message>
    <message>
        <source>测试方式：</source>
        <translation>Test mode: </translation>
    </message>
    <message>
        <source>测试档位：</source>
        <translation>Tap step: </translation>
    </message>
    <message>
        <source>滤波深度：</source>
        <translation>Filter: </translation>
    </message>
    <message>
        <source>充电时间：</source>
        <translation>Charge time: </translation>
    </message>
    <message>
        <source>波形：</source>
        <translation>Waveform: </translation>
    </message>
    <message>
        <source>采样触发：</source>
        <translation>Trigger: </translation>
    </message>
    <message>
        <source>预采样：</source>
        <translation>Pre-trigger: </translation>
    </message>
    <message>
        <source>%1 点  %2 mS</source>
        <translation>%1 pts  %2 ms</translation>
    </message>
    <message>
        <source>测试人员：</source>
        <translation>Operator: </translation>
    </message>
    <message>
        <source>测试地点：</source>
        <translation>Place: </translation>
    </message>
    <message>
        <source>测试时间：</source>
        <translation>Test time: </translation>
    </message>
    <message>
        <source>转角：</source>
        <translation>Rotation: </translation>
    </message>
    <message>
        <source>%1 圈 %2 度</source>
        <translation>%1 turns %2°</translation>
    </message>
    <message>
        <source>光标        t1    t2    t3    t4
</source>
        <translation>Markers     t1    t2    t3    t4
</translation>
    </message>
    <message>
        <source>相 序 %1</source>
        <translation>Phase %1</translation>
    </message>
    <message>
        <source>自动定位：</source>
        <translation>Auto markers: </translation>
    </message>
    <message>
        <source>结果     T1/mS   T2/mS   T3/mS    T/mS    R1/Ω    R2/Ω
</source>
        <translation>Results  T1/ms   T2/ms   T3/ms    T/ms    R1/Ω    R2/Ω
</translation>
    </message>
    <message>
        <source>△T0：%1 mS  △T1：%2 mS  △T2：%3 mS  △T3：%4 mS  △R1：%5 Ω  △R2：%6 Ω
</source>
        <translation>ΔT0: %1 ms  ΔT1: %2 ms  ΔT2: %3 ms  ΔT3: %4 ms  ΔR1: %5 Ω  ΔR2: %6 Ω
</translation>
    </message>
    <message>
        <source>没有给出测试文件</source>
        <translation>no test file given</translation>
    </message>
    <message>
        <source>--profile 和 --baseline 需与 --judge 同用</source>
        <translation>--profile and --baseline go with --judge</translation>
    </message>
</context>
<context>
    <name>ShownOptions</name>
    <message>
        <source>--marker %1：应为 P=t1,t2,t3,t4，P 为 A、B、C 之一</source>
        <translation>--marker %1: expected P=t1,t2,t3,t4 with P one of A, B, C</translation>
    </message>
    <message>
        <source>--marker %1：需要 0 &lt;= t1 &lt;= t2 &lt;= t3 &lt;= t4 &lt;= %2</source>
        <translation>--marker %1: need 0 &lt;= t1 &lt;= t2 &lt;= t3 &lt;= t4 &lt;= %2</translation>
    </message>
    <message>
        <source>--color %1：应为 R,G,B，各为 0..255</source>
        <translation>--color %1: expected R,G,B, each 0..255</translation>
    </message>
    <message>
        <source>--brand %1：应为 0、1 或 2</source>
        <translation>--brand %1: expected 0, 1 or 2</translation>
    </message>
    <message>
        <source>%1 需要值 %2</source>
        <translation>%1 needs a value %2</translation>
    </message>
    <message>
        <source>不是测试文件：文件名不以 .cty 结尾（--force 仍读取）</source>
        <translation>not a test file: the name does not end in .cty (--force reads it)</translation>
    </message>
    <message>
        <source>未知选项 %1</source>
        <translation>unknown option %1</translation>
    </message>
    <message>
        <source>%1 需要一个值</source>
        <translation>%1 needs a value</translation>
    </message>
    <message>
        <source>%1：只能写 %2</source>
        <translation>%1: writes only %2</translation>
    </message>
    <message>
        <source>%1 就是测试文件 %2：写入会毁掉该测试</source>
        <translation>%1 is the test file %2: writing it would destroy the test</translation>
    </message>
    <message>
        <source>0、1 或 2</source>
        <translation>0, 1 or 2</translation>
    </message>
</context>
<context>
    <name>SummaryCommand</name>
    <message>
        <source>档案 %1 无法读取（%2），未使用其中保存的标记，标记由波形自动定位</source>
        <translation>The archive %1 cannot be read (%2): the markers kept in it are not used, the markers are found on the waveforms</translation>
    </message>
    <message>
        <source>%1：波形无法再次读取，未画出（%2）</source>
        <translation>%1: the waveforms cannot be read again and are not drawn (%2)</translation>
    </message>
    <message>
        <source>测试已改变</source>
        <translation>the test has changed</translation>
    </message>
    <message>
        <source>；</source>
        <translation>; </translation>
    </message>
    <message>
        <source>结论：%1（共 %2 次测试，不合格 %3 次，无法判断 %4 次）</source>
        <translation>Verdict: %1 (%2 tests, %3 failing, %4 unknown)</translation>
    </message>
    <message>
        <source>未知选项 </source>
        <translation>unknown option </translation>
    </message>
    <message>
        <source> 需要一个值</source>
        <translation> needs a value</translation>
    </message>
    <message>
        <source>--timeout %1：应为秒数，1 到 3600</source>
        <translation>--timeout %1: expected seconds, 1 to 3600</translation>
    </message>
    <message>
        <source>%1 %2：应为 YYYY-MM-DD</source>
        <translation>%1 %2: expected YYYY-MM-DD</translation>
    </message>
    <message>
        <source>需要 -o OUT.json、OUT.csv、OUT.pdf 或 OUT.xlsx</source>
        <translation>-o OUT.json, OUT.csv, OUT.pdf or OUT.xlsx is needed</translation>
    </message>
    <message>
        <source>--place、--device、--from 和 --to 从档案中选择：请用 --archive 指定档案</source>
        <translation>--place, --device, --from and --to choose from an archive: name it with --archive</translation>
    </message>
    <message>
        <source>没有测试：请指定文件、文件夹或档案</source>
        <translation>no tests: name files, folders or an archive</translation>
    </message>
    <message>
        <source>oltc-cli summary: 档案 %1 无法读取，其中保存的标记未被采用：%2
</source>
        <translation>oltc-cli summary: the archive %1 cannot be read, the markers kept in it are not used: %2
</translation>
    </message>
    <message>
        <source>--campaign 需要档案</source>
        <translation>--campaign needs an archive</translation>
    </message>
    <message>
        <source>档案中没有测试任务 %1</source>
        <translation>no campaign %1 in the archive</translation>
    </message>
    <message>
        <source>%1 对应不止一个测试任务</source>
        <translation>%1 names more than one campaign</translation>
    </message>
    <message>
        <source>oltc-cli summary: 没有可判定的测试
</source>
        <translation>oltc-cli summary: no test to judge
</translation>
    </message>
    <message>
        <source>oltc-cli summary: 跳过 %1
</source>
        <translation>oltc-cli summary: skipped %1
</translation>
    </message>
    <message>
        <source>oltc-cli summary: 拒收 %1
</source>
        <translation>oltc-cli summary: refused %1
</translation>
    </message>
</context>
<context>
    <name>UMain</name>
    <message>
        <source>导出</source>
        <translation>Export</translation>
    </message>
</context>
</TS>
