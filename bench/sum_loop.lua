-- The summing loop of the usecode benchmark, s = (s + i * 3) % 65536 for
-- i = 1 .. n, in Lua 5.4 for comparison: tqbench runs it as
-- `lua5.4 sum_loop.lua n` and reads back s and the loop's CPU seconds,
-- timed by Lua's own clock so that the interpreter's start is not counted.
local n = math.tointeger(tonumber(arg[1])) or 10000000
local t = os.clock()
local s = 0
for i = 1, n do
  s = (s + i * 3) % 65536
end
print(s, os.clock() - t)
