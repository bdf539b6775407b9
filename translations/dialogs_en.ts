<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>ArchiveModel</name>
    <message>
        <source>现场测试</source>
        <translation>live test</translation>
    </message>
    <message>
        <source>历史数据</source>
        <translation>Stored tests</translation>
    </message>
    <message>
        <source>命令行上传</source>
        <translation>command-line upload</translation>
    </message>
    <message>
        <source>数据文件</source>
        <translation>file</translation>
    </message>
    <message>
        <source>导入</source>
        <translation>import</translation>
    </message>
    <message>
        <source>有</source>
        <translation>yes</translation>
    </message>
    <message>
        <source>基准</source>
        <translation>baseline</translation>
    </message>
    <message>
        <source>测试时间</source>
        <translation>Test time</translation>
    </message>
    <message>
        <source>测试地点</source>
        <translation>Place</translation>
    </message>
    <message>
        <source>被试设备</source>
        <translation>Device</translation>
    </message>
    <message>
        <source>测试人员</source>
        <translation>Operator</translation>
    </message>
    <message>
        <source>分接位置</source>
        <translation>Tap step</translation>
    </message>
    <message>
        <source>来源</source>
        <translation>Source</translation>
    </message>
    <message>
        <source>标记</source>
        <translation>Markers</translation>
    </message>
    <message>
        <source>%1 项内容在不同的测试档案中改成了不同的值，按“解决冲突...”选定保留的值</source>
        <translation>%1 fields were changed to different values in different archives; pick the value that stands with &quot;Settle conflicts...&quot;</translation>
    </message>
    <message>
        <source>冲突 %1 项</source>
        <translation>%1 in conflict</translation>
    </message>
    <message>
        <source>冲突</source>
        <translation>Conflicts</translation>
    </message>
    <message>
        <source>冲突在此期间已有变化（例如同步了其他测试档案），请重新选择</source>
        <translation>The conflicts changed meanwhile (another archive was synchronised, for example); pick again</translation>
    </message>
    <message>
        <source>%1相标记</source>
        <translation>Phase %1 markers</translation>
    </message>
    <message>
        <source>报告编号</source>
        <translation>Report number</translation>
    </message>
    <message>
        <source>备注</source>
        <translation>Remark</translation>
    </message>
    <message>
        <source>t1 %1  t2 %2  t3 %3  t4 %4 mS</source>
        <translation>t1 %1  t2 %2  t3 %3  t4 %4 ms</translation>
    </message>
    <message>
        <source>是基准</source>
        <translation>a baseline</translation>
    </message>
    <message>
        <source>不是基准</source>
        <translation>not a baseline</translation>
    </message>
    <message>
        <source>（空）</source>
        <translation>(empty)</translation>
    </message>
    <message>
        <source>手动</source>
        <translation>by hand</translation>
    </message>
    <message>
        <source>自动定位</source>
        <translation>automatic</translation>
    </message>
    <message>
        <source>本机测试档案</source>
        <translation>this archive</translation>
    </message>
    <message>
        <source>测试档案 %1</source>
        <translation>archive %1</translation>
    </message>
</context>
<context>
    <name>HistoryUpload</name>
    <message>
        <source>通讯失败！</source>
        <translation>Communication failed!</translation>
    </message>
</context>
<context>
    <name>RunTest</name>
    <message>
        <source>采样进行中，等待动作分接开关...</source>
        <translation>Capturing: operate the tap changer...</translation>
    </message>
</context>
<context>
    <name>UDlgArchive</name>
    <message>
        <source>测试档案</source>
        <translation>Archive</translation>
    </message>
    <message>
        <source>测试日期</source>
        <translation>Test dates</translation>
    </message>
    <message>
        <source>全部</source>
        <translation>All</translation>
    </message>
    <message>
        <source>被试设备</source>
        <translation>Device</translation>
    </message>
    <message>
        <source>测试人员</source>
        <translation>Operator</translation>
    </message>
    <message>
        <source>测试地点</source>
        <translation>Place</translation>
    </message>
    <message>
        <source>至</source>
        <translation>to</translation>
    </message>
    <message>
        <source>分接位置</source>
        <translation>Tap step</translation>
    </message>
    <message>
        <source>方向</source>
        <translation>Direction</translation>
    </message>
    <message>
        <source>打开时恢复标记</source>
        <translation>Restore markers on open</translation>
    </message>
    <message>
        <source>打开测试时自动恢复测试档案中保存的光标</source>
        <translation>Restore the markers kept in the archive when a test opens</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>打开并恢复标记</source>
        <translation>Open with markers</translation>
    </message>
    <message>
        <source>编辑注释</source>
        <translation>Annotate</translation>
    </message>
    <message>
        <source>导出数据文件</source>
        <translation>Write test files</translation>
    </message>
    <message>
        <source>设为基准</source>
        <translation>Mark as baseline</translation>
    </message>
    <message>
        <source>把选中的测试作为其分接位置的基准（再按一次取消）</source>
        <translation>Make the selected tests the baselines of their tap steps (again to undo)</translation>
    </message>
    <message>
        <source>汇总</source>
        <translation>Summary</translation>
    </message>
    <message>
        <source>按分接比较选中的测试（未选时为列出的全部测试）</source>
        <translation>Compare the selected tests tap by tap (all listed when none is selected)</translation>
    </message>
    <message>
        <source>汇总文件夹...</source>
        <translation>Summarise a folder...</translation>
    </message>
    <message>
        <source>按分接比较一个文件夹中的全部测试</source>
        <translation>Compare every test of a folder tap by tap</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>汇总文件夹</source>
        <translation>Summarise a folder</translation>
    </message>
    <message>
        <source>测试档案不能写入：</source>
        <translation>The archive cannot be written: </translation>
    </message>
    <message>
        <source>测试档案不能读取：</source>
        <translation>The archive cannot be read: </translation>
    </message>
    <message>
        <source>显示前 %1 次测试，请用条件缩小范围</source>
        <translation>The first %1 tests shown; narrow the choice</translation>
    </message>
    <message>
        <source>共 %1 次测试</source>
        <translation>%1 tests</translation>
    </message>
    <message>
        <source>报告编号</source>
        <translation>Report number</translation>
    </message>
    <message>
        <source>备注</source>
        <translation>Remark</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>导出数据文件失败！
</source>
        <translation>Writing the test files failed!
</translation>
    </message>
    <message>
        <source>已导出 %1 个数据文件</source>
        <translation>%1 test files written</translation>
    </message>
    <message>
        <source>只看有冲突的</source>
        <translation>Only conflicts</translation>
    </message>
    <message>
        <source>只列出在不同的测试档案中改成了不同的值、尚未解决的测试</source>
        <translation>List only the tests changed to different values in different archives and not yet settled</translation>
    </message>
    <message>
        <source>解决冲突...</source>
        <translation>Settle conflicts...</translation>
    </message>
    <message>
        <source>为选中测试中有冲突的每项内容选定保留的值</source>
        <translation>Pick the value that stands for each field of the selected test in conflict</translation>
    </message>
    <message>
        <source>下列测试本身不合格或无法判断，仍然设为基准吗？
</source>
        <translation>These tests fail by themselves or cannot be judged. Mark them as baselines all the same?
</translation>
    </message>
</context>
<context>
    <name>UDlgCampaign</name>
    <message>
        <source>新建任务</source>
        <translation>New campaign</translation>
    </message>
    <message>
        <source>为一台分接开关建立测试任务</source>
        <translation>Start a campaign for one tap changer</translation>
    </message>
    <message>
        <source>打开任务</source>
        <translation>Open campaign</translation>
    </message>
    <message>
        <source>继续测试档案中的一个测试任务</source>
        <translation>Go on with a campaign of the archive</translation>
    </message>
    <message>
        <source>重测本档</source>
        <translation>Repeat tap</translation>
    </message>
    <message>
        <source>再测一次这个分接，前一次测试保留</source>
        <translation>Test this tap again; the earlier test is kept</translation>
    </message>
    <message>
        <source>下一档</source>
        <translation>Next tap</translation>
    </message>
    <message>
        <source>转到下一个没有测试的分接</source>
        <translation>Go to the next tap without a test</translation>
    </message>
    <message>
        <source>放入本任务</source>
        <translation>Put in campaign</translation>
    </message>
    <message>
        <source>把主窗口显示的测试（如从测试仪上传的）放到它的分接上</source>
        <translation>Put the test the main window shows (one uploaded from the tester, say) on its tap</translation>
    </message>
    <message>
        <source>完成</source>
        <translation>Finish</translation>
    </message>
    <message>
        <source>结束测试任务并打开汇总</source>
        <translation>End the campaign and open its summary</translation>
    </message>
    <message>
        <source>测试任务</source>
        <translation>Campaign</translation>
    </message>
    <message>
        <source>分接</source>
        <translation>Tap</translation>
    </message>
    <message>
        <source>%1 T/ms</source>
        <translation>%1 T/ms</translation>
    </message>
    <message>
        <source>%1 R1/Ω</source>
        <translation>%1 R1/Ω</translation>
    </message>
    <message>
        <source>%1 R2/Ω</source>
        <translation>%1 R2/Ω</translation>
    </message>
    <message>
        <source>结论</source>
        <translation>Verdict</translation>
    </message>
    <message>
        <source>说明</source>
        <translation>Finding</translation>
    </message>
    <message>
        <source>测试档案中还没有测试任务</source>
        <translation>The archive holds no campaign yet</translation>
    </message>
    <message>
        <source>%1  %2  %3  分接 %4（已测 %5）</source>
        <translation>%1  %2  %3  taps %4 (%5 tested)</translation>
    </message>
    <message>
        <source>测试任务：</source>
        <translation>Campaign:</translation>
    </message>
    <message>
        <source>没有打开的测试任务：按“新建任务”或“打开任务”</source>
        <translation>No campaign is open: press "New campaign" or "Open campaign"</translation>
    </message>
    <message>
        <source>被试设备：%1    测试地点：%2    出厂编号：%3    报告编号：%4    测试人员：%5</source>
        <translation>Device: %1    Place: %2    Serial: %3    Report: %4    Operator: %5</translation>
    </message>
    <message>
        <source>全部分接已测完：按“完成”出汇总</source>
        <translation>Every tap is tested: press "Finish" for the summary</translation>
    </message>
    <message>
        <source>%1 没有通过：按“重测本档”再测，或“下一档”</source>
        <translation>%1 did not pass: press "Repeat tap" to test it again, or "Next tap"</translation>
    </message>
    <message>
        <source>下一档 %1：按“开始充电”，测试仪等待触发时操作分接开关</source>
        <translation>Next tap %1: press "Start charging", then operate the tap changer when the tester waits for the trigger</translation>
    </message>
    <message>
        <source>（测了 %1 次）</source>
        <translation>(tested %1 times) </translation>
    </message>
</context>
<context>
    <name>UDlgCampaignSetup</name>
    <message>
        <source>先升后降</source>
        <translation>Raise, then lower</translation>
    </message>
    <message>
        <source>只升</source>
        <translation>Raise only</translation>
    </message>
    <message>
        <source>只降</source>
        <translation>Lower only</translation>
    </message>
    <message>
        <source>先降后升</source>
        <translation>Lower, then raise</translation>
    </message>
    <message>
        <source>被试设备：</source>
        <translation>Device:</translation>
    </message>
    <message>
        <source>测试地点：</source>
        <translation>Place:</translation>
    </message>
    <message>
        <source>出厂编号：</source>
        <translation>Serial number:</translation>
    </message>
    <message>
        <source>制造厂及型号：</source>
        <translation>Maker and type:</translation>
    </message>
    <message>
        <source>测试人员：</source>
        <translation>Operator:</translation>
    </message>
    <message>
        <source>报告编号：</source>
        <translation>Report number:</translation>
    </message>
    <message>
        <source>备注：</source>
        <translation>Note:</translation>
    </message>
    <message>
        <source>新建测试任务</source>
        <translation>New campaign</translation>
    </message>
    <message>
        <source>至</source>
        <translation>to</translation>
    </message>
    <message>
        <source>分接位置：</source>
        <translation>Taps:</translation>
    </message>
    <message>
        <source>默认判断标准</source>
        <translation>Default profile</translation>
    </message>
    <message>
        <source>上次任务的判断标准</source>
        <translation>The last campaign's profile</translation>
    </message>
    <message>
        <source>选择…</source>
        <translation>Choose…</translation>
    </message>
    <message>
        <source>判断标准</source>
        <translation>Profile</translation>
    </message>
    <message>
        <source>判断标准 (*.ini *.txt);;全部 (*)</source>
        <translation>Profiles (*.ini *.txt);;All (*)</translation>
    </message>
    <message>
        <source>判断标准：</source>
        <translation>Profile:</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>请填写被试设备和测试地点！</source>
        <translation>Enter the device and the place!</translation>
    </message>
    <message>
        <source>分接位置的起点应小于终点！</source>
        <translation>The first tap must be below the last!</translation>
    </message>
    <message>
        <source>判断标准不能读取：</source>
        <translation>The profile cannot be read: </translation>
    </message>
</context>
<context>
    <name>UDlgCharge</name>
    <message>
        <source>开始测试</source>
        <translation>Start test</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>充电进行中...</source>
        <translation>Charging...</translation>
    </message>
    <message>
        <source>电压</source>
        <translation>Voltage</translation>
    </message>
    <message>
        <source>电流</source>
        <translation>Current</translation>
    </message>
    <message>
        <source>电阻</source>
        <translation>Resistance</translation>
    </message>
    <message>
        <source>电阻变化率</source>
        <translation>Change rate</translation>
    </message>
    <message>
        <source>通讯失败！</source>
        <translation>Communication failed!</translation>
    </message>
    <message>
        <source>已充电%1 S...</source>
        <translation>Charged %1 s...</translation>
    </message>
</context>
<context>
    <name>UDlgConflicts</name>
    <message>
        <source>解决冲突</source>
        <translation>Settle conflicts</translation>
    </message>
    <message>
        <source>测试 %1 的下列内容在不同的测试档案中改成了不同的值。
请为每项选定保留的值；未选的项仍保持冲突。</source>
        <translation>These fields of the test %1 were changed to different values in different archives.
Pick the value that stands for each; a field left unpicked stays in conflict.</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>值</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>方式</source>
        <translation>How</translation>
    </message>
    <message>
        <source>时间</source>
        <translation>When</translation>
    </message>
    <message>
        <source>测试档案</source>
        <translation>Archive</translation>
    </message>
    <message>
        <source>测试档案不能读取：</source>
        <translation>The archive cannot be read: </translation>
    </message>
    <message>
        <source>测试档案不能写入：</source>
        <translation>The archive cannot be written: </translation>
    </message>
</context>
<context>
    <name>UDlgHistoryIndex</name>
    <message>
        <source>历史数据</source>
        <translation>Stored tests</translation>
    </message>
    <message>
        <source>序号</source>
        <translation>No.</translation>
    </message>
    <message>
        <source>测试档位</source>
        <translation>Tap step</translation>
    </message>
    <message>
        <source>测试时间</source>
        <translation>Test time</translation>
    </message>
    <message>
        <source>通讯失败！</source>
        <translation>Communication failed!</translation>
    </message>
    <message>
        <source>正在上传数据...</source>
        <translation>Uploading...</translation>
    </message>
</context>
<context>
    <name>UDlgProcess</name>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>系统正在检测数据，请稍候 ...</source>
        <translation>Checking the data, please wait...</translation>
    </message>
</context>
<context>
    <name>UDlgSampleData</name>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>请稍候...</source>
        <translation>Please wait...</translation>
    </message>
    <message>
        <source>通讯失败！</source>
        <translation>Communication failed!</translation>
    </message>
    <message>
        <source>正在上传%1相数据，请稍候....</source>
        <translation>Uploading phase %1, please wait....</translation>
    </message>
</context>
<context>
    <name>UDlgSetComm</name>
    <message>
        <source>串口：</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>波特率：</source>
        <translation>Baud rate:</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>通讯设置</source>
        <translation>Comm setup</translation>
    </message>
    <message>
        <source>通讯方式：</source>
        <translation>Link:</translation>
    </message>
    <message>
        <source>串口</source>
        <translation>Serial</translation>
    </message>
</context>
<context>
    <name>UDlgSummary</name>
    <message>
        <source>汇总</source>
        <translation>Summary</translation>
    </message>
    <message>
        <source>无</source>
        <translation>none</translation>
    </message>
    <message>
        <source>%1 次测试</source>
        <translation>%1 tests</translation>
    </message>
    <message>
        <source>默认</source>
        <translation>default</translation>
    </message>
    <message>
        <source>基准...</source>
        <translation>Baseline...</translation>
    </message>
    <message>
        <source>判断标准...</source>
        <translation>Profile...</translation>
    </message>
    <message>
        <source>档案中标记的基准</source>
        <translation>Baselines marked in the archive</translation>
    </message>
    <message>
        <source>选择测试文件...</source>
        <translation>Choose test files...</translation>
    </message>
    <message>
        <source>选择基准</source>
        <translation>Choose a baseline</translation>
    </message>
    <message>
        <source>数据文件(*.cty)</source>
        <translation>Test files (*.cty)</translation>
    </message>
    <message>
        <source>选择文件夹...</source>
        <translation>Choose a folder...</translation>
    </message>
    <message>
        <source>不比较基准</source>
        <translation>No baseline</translation>
    </message>
    <message>
        <source>选择标准文件...</source>
        <translation>Choose a profile file...</translation>
    </message>
    <message>
        <source>选择判断标准</source>
        <translation>Choose a profile</translation>
    </message>
    <message>
        <source>标准文件(*.ini)</source>
        <translation>Profiles (*.ini)</translation>
    </message>
    <message>
        <source>默认标准</source>
        <translation>Default profile</translation>
    </message>
    <message>
        <source>分接位置</source>
        <translation>Tap step</translation>
    </message>
    <message>
        <source>结论</source>
        <translation>Verdict</translation>
    </message>
    <message>
        <source>数据</source>
        <translation>Table</translation>
    </message>
    <message>
        <source>曲线</source>
        <translation>Plots</translation>
    </message>
    <message>
        <source>导出</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>%1（%2 次测试）</source>
        <translation>%1 (%2 tests)</translation>
    </message>
    <message>
        <source>没有可用作基准的测试数据！</source>
        <translation>No test that can serve as a baseline! </translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>所选文件</source>
        <translation>the files chosen</translation>
    </message>
    <message>
        <source>读取判断标准失败！</source>
        <translation>Cannot read the profile! </translation>
    </message>
    <message>
        <source>测试地点：%1    被试设备：%2    结论：%3（共 %4 次测试，不合格 %5 次）</source>
        <translation>Place: %1    Device: %2    Verdict: %3 (%4 tests, %5 failing)</translation>
    </message>
    <message>
        <source>基准：%1    判断标准：%2</source>
        <translation>Baseline: %1    Profile: %2</translation>
    </message>
    <message>
        <source>所有测试均在允许范围之内。</source>
        <translation>Every test is within its limits.</translation>
    </message>
    <message>
        <source>导出汇总</source>
        <translation>Export the summary</translation>
    </message>
    <message>
        <source>只能导出 .pdf、.xlsx、.json 或 .csv</source>
        <translation>Only .pdf, .xlsx, .json or .csv can be written</translation>
    </message>
    <message>
        <source>导出汇总失败！</source>
        <translation>Exporting the summary failed! </translation>
    </message>
    <message>
        <source>出厂编号：%1    报告编号：%2    测试人员：%3</source>
        <translation>Serial: %1    Report: %2    Operator: %3</translation>
    </message>
</context>
</TS>
